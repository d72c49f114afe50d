#include "store/model_delta.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/node_range.h"
#include "core/optional_box.h"
#include "core/stored_text.h"
#include "store/history_delta.h"

namespace verdany {

namespace {

using RoundedWriter = stored_text::Writer<ModelDelta::RoundedReals>;

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;
template <class T>
inline constexpr bool isOptional<OptionalBox<T>> = true;

template <class T>
inline constexpr bool isPoint = std::is_same_v<T, Point> || std::is_same_v<T, Vec3>;

// Two reals as rounded trees compare them: equal values, or two that both print as null.
bool sameReal(double a, double b) {
    if (a == b) return true;
    const bool finiteA = std::isfinite(a), finiteB = std::isfinite(b);
    if (!finiteA || !finiteB) return !finiteA && !finiteB;
    return HistoryDelta::roundedNumber(a) == HistoryDelta::roundedNumber(b);
}

// The reals of a point or a vector, in their order in the stored array.
template <class P>
auto realsOf(P& p) {
    if constexpr (std::is_same_v<std::remove_const_t<P>, Point>) {
        return std::array<decltype(&p.x), 2>{&p.x, &p.y};
    } else {
        return std::array<decltype(&p.x), 3>{&p.x, &p.y, &p.z};
    }
}

// The order in which the JSON writer lists keys that are decimal integers: by their text.
bool decimalLess(int64_t a, int64_t b) {
    if (a < 0 || b < 0) return std::to_string(a) < std::to_string(b);
    auto digits = [](int64_t x) {
        int n = 1;
        while (x >= 10) x /= 10, ++n;
        return n;
    };
    static constexpr int64_t kPow10[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000};
    const int da = digits(a), db = digits(b);
    if (da == db) return a < b;
    // The shorter text comes first when it is the start of the longer one.
    if (da < db) return a <= b / kPow10[db - da];
    return a / kPow10[da - db] < b;
}

template <class Key>
void sortAsText(std::vector<Key>& keys, int64_t Key::*number) {
    auto less = [number](const Key& x, const Key& y) { return decimalLess(x.*number, y.*number); };
    if (!std::is_sorted(keys.begin(), keys.end(), less)) std::sort(keys.begin(), keys.end(), less);
}

void writeKey(std::string& out, int64_t key) {
    out += '"';
    stored_text::writeInteger(out, key);
    out += "\":";
}

// The ids of a node list when they are all distinct, and whether they ascend along it.
struct Ids {
    bool distinct = true;
    bool ascending = true;
};

int64_t idAt(const NodeList& nodes, size_t i) {
    return nodes[i].id;
}
int64_t idAt(const std::vector<int64_t>& ids, size_t i) {
    return ids[i];
}

// `List` is a node list or the list of its ids.
template <class List>
Ids idsOf(const List& nodes) {
    Ids ids;
    for (size_t i = 1; i < nodes.size() && ids.ascending; ++i)
        ids.ascending = idAt(nodes, i - 1) < idAt(nodes, i);
    if (!ids.ascending) {
        std::unordered_set<int64_t> seen;
        seen.reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            ids.distinct = ids.distinct && seen.insert(idAt(nodes, i)).second;
    }
    return ids;
}

// The position of each id in a node list of distinct ids, or in the list of those ids.
template <class List>
class Positions {
public:
    Positions(const List& nodes, bool ascending) : nodes_(nodes), ascending_(ascending) {
        if (ascending_) return;
        byID_.reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) byID_.emplace(idAt(nodes, i), i);
    }

    // The place of `id`. Lists are mostly walked in order: the place after the last one found in the
    // same `walk` is tried first. A delta's changes come in the order of their keys' texts, in which
    // the ids of each number of digits ascend: it walks once for each number of digits.
    std::optional<size_t> of(int64_t id, size_t walk = 0) {
        if (!ascending_) {
            const auto found = byID_.find(id);
            if (found == byID_.end()) return std::nullopt;
            return found->second;
        }
        size_t& next = next_[std::min(walk, next_.size() - 1)];
        if (next < nodes_.size() && idAt(nodes_, next) == id) return next++;
        size_t low = 0, high = nodes_.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (idAt(nodes_, middle) < id) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low == nodes_.size() || idAt(nodes_, low) != id) return std::nullopt;
        next = low + 1;
        return low;
    }

private:
    const List& nodes_;
    bool ascending_;
    std::array<size_t, 21> next_{};
    std::unordered_map<int64_t, size_t> byID_;
};

// ---- comparing ----

bool sameNodes(const NodeList& a, const NodeList& b);

// Whether two stored values are equal as their rounded trees compare. Kept apart from `SameText`, which
// walks the same members: that one asks whether the texts are the same to the bit, this one whether a
// delta would write anything, so reals equal after the delta's rounding count as the same here.
class Same {
public:
    template <class T>
    static bool values(const T& a, const T& b) {
        Same same;
        same.value(a, b);
        return same.same_;
    }

    template <class T>
    void value(const T& a, const T& b) {
        if (!same_) return;
        if constexpr (std::is_same_v<T, double>) {
            same_ = sameReal(a, b);
        } else if constexpr (isPoint<T>) {
            const auto x = realsOf(a), y = realsOf(b);
            for (size_t i = 0; i < x.size() && same_; ++i) same_ = sameReal(*x[i], *y[i]);
        } else if constexpr (StoredRecord<T>) {
            Stored<T>::members(*this, a, b);
        } else if constexpr (std::is_same_v<T, NodeList>) {
            same_ = sameNodes(a, b);
        } else if constexpr (requires {
                                 a.size();
                                 a[0];
                             } &&
                             !std::is_same_v<T, std::string>) {
            if (a.size() != b.size()) {
                same_ = false;
                return;
            }
            for (size_t i = 0; i < a.size() && same_; ++i) value(a[i], b[i]);
        } else {
            same_ = a == b;
        }
    }

    template <class T>
    void operator()(const char*, const T& a, const T& b) {
        if (!same_) return;
        if constexpr (isOptional<T>) {
            if (a.has_value() != b.has_value()) {
                same_ = false;
            } else if (a) {
                value(*a, *b);
            }
        } else {
            value(a, b);
        }
    }
    void unlessZero(const char*, double a, double b) {
        if (!same_) return;
        if ((a != 0) != (b != 0)) {
            same_ = false;
        } else if (a != 0) {
            same_ = sameReal(a, b);
        }
    }

private:
    bool same_ = true;
};

// The keys of a record's members that the old record has and the new one lacks, in key order.
struct Removed {
    std::vector<const char*> keys;

    template <class T>
    void operator()(const char* key, const T& a, const T& b) {
        if constexpr (isOptional<T>)
            if (a && !b) keys.push_back(key);
    }
    void unlessZero(const char* key, double a, double b) {
        if (a != 0 && b == 0) keys.push_back(key);
    }
};

// ---- writing ----

class DeltaWriter {
public:
    explicit DeltaWriter(std::string& out) : out_(out) {}

    // Appends the delta of two values that differ.
    template <class T>
    void delta(const T& a, const T& b) {
        if constexpr (isPoint<T>) {
            reals(realsOf(a), realsOf(b));
        } else if constexpr (StoredRecord<T>) {
            record(a, b);
        } else if constexpr (std::is_same_v<T, NodeList>) {
            nodes(a, b);
        } else if constexpr (requires {
                                 a.size();
                                 a[0];
                             } &&
                             !std::is_same_v<T, std::string>) {
            list(a, b);
        } else {
            replace(b);
        }
    }

    template <class T>
    void operator()(const char* key, const T& a, const T& b) {
        if constexpr (isOptional<T>) {
            if (!b) return;  // a removal, listed apart
            if (!a) {
                member(key);
                replace(*b);
            } else if (!Same::values(*a, *b)) {
                member(key);
                delta(*a, *b);
            }
        } else if (!Same::values(a, b)) {
            member(key);
            delta(a, b);
        }
    }
    void unlessZero(const char* key, double a, double b) {
        if (b == 0 || (a != 0 && sameReal(a, b))) return;
        member(key);
        replace(b);
    }

    template <class T>
    void record(const T& a, const T& b) {
        Removed removed;
        Stored<T>::members(removed, a, b);
        out_ += '{';
        if (!removed.keys.empty()) {
            out_ += "\"-\":[";
            for (size_t i = 0; i < removed.keys.size(); ++i) {
                if (i > 0) out_ += ',';
                out_ += '"';
                out_ += removed.keys[i];
                out_ += '"';
            }
            out_ += "],";
        }
        out_ += "\"o\":{";
        const bool outer = any_;
        any_ = false;
        Stored<T>::members(*this, a, b);
        any_ = outer;
        out_ += "}}";
    }

private:
    template <class T>
    void replace(const T& x) {
        out_ += "{\"=\":";
        RoundedWriter(out_).value(x);
        out_ += '}';
    }

    void member(const char* key) {
        if (any_) out_ += ',';
        any_ = true;
        stored_text::writeKey(out_, key);
    }

    template <size_t N, class R>
    void reals(const std::array<R, N>& a, const std::array<R, N>& b) {
        out_ += "{\"a\":{";
        bool first = true;
        for (size_t i = 0; i < N; ++i) {
            if (sameReal(*a[i], *b[i])) continue;
            if (!first) out_ += ',';
            first = false;
            writeKey(out_, static_cast<int64_t>(i));
            replace(*b[i]);
        }
        out_ += "},\"n\":";
        stored_text::writeInteger(out_, static_cast<int64_t>(N));
        out_ += '}';
    }

    // The index form of two lists.
    template <class L>
    void list(const L& a, const L& b) {
        struct Changed {
            int64_t index;
        };
        std::vector<Changed> changed;
        for (size_t i = 0; i < b.size(); ++i)
            if (i >= a.size() || !Same::values(a[i], b[i])) changed.push_back({static_cast<int64_t>(i)});
        sortAsText(changed, &Changed::index);
        out_ += "{\"a\":{";
        for (size_t k = 0; k < changed.size(); ++k) {
            if (k > 0) out_ += ',';
            const auto i = static_cast<size_t>(changed[k].index);
            writeKey(out_, changed[k].index);
            if (i < a.size()) {
                delta(a[i], b[i]);
            } else {
                replace(b[i]);
            }
        }
        out_ += "},\"n\":";
        stored_text::writeInteger(out_, static_cast<int64_t>(b.size()));
        out_ += '}';
    }

    // The id form of two node lists: the new order as runs of ids, the changed nodes and the new ones.
    void nodes(const NodeList& a, const NodeList& b) {
        const Ids oldIDs = idsOf(a), newIDs = idsOf(b);
        // Without distinct ids the lists are compared by index, as any other list.
        if (!oldIDs.distinct || !newIDs.distinct) return list(a, b);

        struct Changed {
            int64_t id;
            size_t old;
            size_t now;
        };
        std::vector<Changed> changed;
        std::vector<size_t> added;
        Positions positions(a, oldIDs.ascending);
        for (size_t i = 0; i < b.size();) {
            // A chunk both lists share holds the same nodes at the same places.
            if (i % NodeList::chunkSize == 0 && NodeList::sameChunk(a, b, i / NodeList::chunkSize) &&
                positions.of(b[i].id) == i) {
                const size_t end = std::min(b.size(), i + NodeList::chunkSize);
                for (size_t k = i + 1; k < end; ++k) positions.of(b[k].id);
                i = end;
                continue;
            }
            const Node& now = b[i];
            if (const auto at = positions.of(now.id)) {
                if (!Same::values(a[*at], now)) changed.push_back({now.id, *at, i});
            } else {
                added.push_back(i);
            }
            ++i;
        }

        out_ += '{';
        bool first = true;
        if (!added.empty()) {
            out_ += "\"+\":[";
            for (size_t k = 0; k < added.size(); ++k) {
                if (k > 0) out_ += ',';
                RoundedWriter(out_).value(b[added[k]]);
            }
            out_ += ']';
            first = false;
        }
        if (!changed.empty()) {
            sortAsText(changed, &Changed::id);
            if (!first) out_ += ',';
            out_ += "\"c\":{";
            for (size_t k = 0; k < changed.size(); ++k) {
                if (k > 0) out_ += ',';
                writeKey(out_, changed[k].id);
                record(a[changed[k].old], b[changed[k].now]);
            }
            out_ += '}';
            first = false;
        }
        if (!first) out_ += ',';
        out_ += "\"ids\":[";
        // `start + count` cannot overflow: ids are distinct, so a run never passes the largest one.
        int64_t start = 0, count = 0;
        bool firstRun = true;
        auto run = [&] {
            if (!firstRun) out_ += ',';
            firstRun = false;
            out_ += '[';
            stored_text::writeInteger(out_, start);
            out_ += ',';
            stored_text::writeInteger(out_, count);
            out_ += ']';
        };
        for (const Node& n : b) {
            if (count > 0 && n.id == start + count) {
                ++count;
                continue;
            }
            if (count > 0) run();
            start = n.id;
            count = 1;
        }
        if (count > 0) run();
        out_ += "]}";
    }

    std::string& out_;
    bool any_ = false;  // whether the object being written has a member yet
};

// Whether two node lists are unchanged as either form sees them: the same nodes, ids included, in the
// same order.
bool sameNodes(const NodeList& a, const NodeList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % NodeList::chunkSize == 0 && NodeList::sameChunk(a, b, i / NodeList::chunkSize)) {
            i += NodeList::chunkSize - 1;
            continue;
        }
        if (!Same::values(a[i], b[i])) return false;
    }
    return true;
}

// ---- applying ----

// Whether a key read is the literal `text`, compared at its known length: a delta asks this of nearly
// every key it holds, and a comparison of unknown length is a call.
template <size_t N>
bool is(std::string_view key, const char (&text)[N]) {
    return key.size() == N - 1 && std::memcmp(key.data(), text, N - 1) == 0;
}

// Which elements of a list a delta has changed. A short list's marks are one word rather than an
// allocation: every changed node has a list of buds.
class Marks {
public:
    explicit Marks(size_t count) {
        if (count > 64) many_.assign(count, false);
    }

    // Marks element `i`, below the count; false when it was marked already.
    bool mark(size_t i) {
        if (many_.empty()) {
            const uint64_t bit = uint64_t{1} << i;
            if (few_ & bit) return false;
            few_ |= bit;
            return true;
        }
        if (many_[i]) return false;
        many_[i] = true;
        return true;
    }

private:
    uint64_t few_ = 0;
    std::vector<bool> many_;
};

// The opening of a replacement, `{"=":`, as the writer gives it: no key is read in another form.
constexpr char kReplacement[] = R"({"=":)";

class DeltaReader {
public:
    explicit DeltaReader(StoredReader& reader) : r_(reader) {}

    // Reads one delta and applies it to `x`.
    template <class T>
    void apply(T& x) {
        // Most changes are replacements of a number: their opening is taken whole.
        if (r_.take(kReplacement)) {
            r_.value(x);
            if constexpr (std::is_same_v<T, NodeList> || std::is_same_v<T, Node>) changes_.whole = true;
            r_.expect('}');
            return;
        }
        r_.expect('{');
        const std::string_view first = r_.readKey();
        if (is(first, "=")) {
            r_.value(x);
            if constexpr (std::is_same_v<T, NodeList> || std::is_same_v<T, Node>) changes_.whole = true;
        } else if constexpr (isPoint<T>) {
            reals(realsOf(x), first);
        } else if constexpr (StoredRecord<T>) {
            record(x, first);
        } else if constexpr (std::is_same_v<T, NodeList>) {
            nodes(x, first);
        } else if constexpr (requires {
                                 x.size();
                                 x[0];
                             } &&
                             !std::is_same_v<T, std::string>) {
            list(x, first);
        } else {
            // A scalar changes only by replacement.
            StoredReader::unusual();
        }
        r_.expect('}');
    }

    // Every member of every changed node is asked whether it is the key read ahead.
    template <size_t N, class T>
    void operator()(const char (&key)[N], T& x) {
        if (!pendingIs(key)) return;
        pending_.reset();
        const bool ofNode = atNode_;
        if constexpr (isOptional<T>) {
            if (x) {
                apply(*x);
            } else {
                replacement(x.emplace());
            }
        } else {
            apply(x);
        }
        if (ofNode) changedMember(key, x);
        if (r_.take(',')) pending_ = r_.readKey();
    }

    ModelDelta::Changes changes() && { return std::move(changes_); }
    template <size_t N>
    void unlessZero(const char (&key)[N], double& x) {
        if (!pendingIs(key)) return;
        pending_.reset();
        replacement(x);
        // The form leaves a zero out; a tree that holds one is not the form.
        if (x == 0) StoredReader::unusual();
        if (r_.take(',')) pending_ = r_.readKey();
    }

private:
    template <size_t N>
    bool pendingIs(const char (&key)[N]) const {
        return pending_ && is(*pending_, key);
    }

    // A value that was absent: only a replacement makes one.
    template <class T>
    void replacement(T& x) {
        if (!r_.take(kReplacement)) StoredReader::unusual();
        r_.value(x);
        r_.expect('}');
    }

    // The members of a node that tie it to others or that its parent's habit reads.
    [[gnu::always_inline]] static bool readByNeighbours(std::string_view key) {
        return key == "axisChild" || key == "laterals" || key == "removed" || key == "yuccaLeaf";
    }

    // Notes a member of the node being changed for the check: the ties and what the parent's habit
    // reads are checked with the node's neighbours, every other member by its range alone. Nearly every
    // node of a big plant changes a member or two a cycle: the key comes at its known length, so that
    // the tests of names of other lengths fall away where the member is changed.
    template <size_t N, class T>
    [[gnu::always_inline]] void changedMember(const char (&name)[N], const T& x) {
        const std::string_view key(name, N - 1);
        if (key == "id" || key == "parent") {
            changes_.whole = true;
        } else if (readByNeighbours(key)) {
            changes_.nodes.push_back(changing_);
        } else if constexpr (requires { NodeRange::member(key, x); }) {
            if (!NodeRange::member(key, x)) changes_.whole = true;
        } else {
            // A member without a range of its own is left to the whole check.
            changes_.whole = true;
        }
    }

    // Drops the member named `key` from a record; a required member cannot be dropped.
    struct Remove {
        std::string_view key;
        template <class T>
        void operator()(const char* name, T& x) {
            if (key != name) return;
            if constexpr (isOptional<T>) {
                x.reset();
            } else {
                StoredReader::unusual();
            }
        }
        void unlessZero(const char* name, double& x) {
            if (key == name) x = 0;
        }
    };

    template <class T>
    void record(T& x, std::string_view key) {
        std::vector<std::string> removed;
        if (is(key, "-")) {
            r_.expect('[');
            if (!r_.take(']')) {
                do {
                    r_.string(removed.emplace_back());
                } while (r_.take(','));
                r_.expect(']');
            }
            r_.expect(',');
            key = r_.readKey();
        }
        if (!is(key, "o")) StoredReader::unusual();
        const bool outer = atNode_;
        atNode_ = std::is_same_v<T, Node>;
        r_.expect('{');
        if (!r_.take('}')) {
            pending_ = r_.readKey();
            Stored<T>::members(*this, x);
            // A key the form does not have, or one out of order.
            if (pending_) StoredReader::unusual();
            r_.expect('}');
        }
        atNode_ = outer;
        for (const std::string& name : removed) {
            Remove remove{name};
            Stored<T>::members(remove, x);
        }
        // A node that lost its parent leaves the parent's ties unchecked. A loss of a tie or of what the
        // parent's habit reads is checked with the node's neighbours; any other member, once absent, is
        // in range and read by no other node.
        if (std::is_same_v<T, Node> && !removed.empty()) {
            if (std::find(removed.begin(), removed.end(), "parent") != removed.end()) {
                changes_.whole = true;
            } else if (std::any_of(removed.begin(), removed.end(), readByNeighbours)) {
                changes_.nodes.push_back(changing_);
            }
        }
    }

    template <size_t N, class R>
    void reals(const std::array<R, N>& x, std::string_view key) {
        if (!is(key, "a")) StoredReader::unusual();
        r_.expect('{');
        if (!r_.take('}')) {
            do {
                const int64_t i = StoredReader::decimalKey(r_.readKey());
                if (i < 0 || i >= static_cast<int64_t>(N)) StoredReader::unusual();
                replacement(*x[static_cast<size_t>(i)]);
            } while (r_.take(','));
            r_.expect('}');
        }
        r_.expect(',');
        if (!is(r_.readKey(), "n") || r_.integer() != static_cast<int64_t>(N)) StoredReader::unusual();
    }

    struct Member {
        int64_t key;
        size_t offset;
    };

    // A change of an element the list has is applied where it stands in the text; an element the list
    // gains is read once the length is known, in ascending order.
    template <class L>
    void list(L& x, std::string_view key) {
        if (!is(key, "a")) StoredReader::unusual();
        std::vector<Member> grown;
        Marks changed(x.size());
        size_t count = 0;
        int64_t largest = -1;
        r_.expect('{');
        if (!r_.take('}')) {
            do {
                const int64_t i = StoredReader::decimalKey(r_.readKey());
                if (i < 0) StoredReader::unusual();
                largest = std::max(largest, i);
                ++count;
                if (static_cast<size_t>(i) < x.size()) {
                    // The JSON reader keeps the last of two equal keys; this reader has no such rule.
                    if (!changed.mark(static_cast<size_t>(i))) StoredReader::unusual();
                    apply(x[static_cast<size_t>(i)]);
                } else {
                    grown.push_back({i, r_.offset()});
                    r_.skipValue();
                }
            } while (r_.take(','));
            r_.expect('}');
        }
        r_.expect(',');
        if (!is(r_.readKey(), "n")) StoredReader::unusual();
        const int64_t n = r_.integer();
        const size_t end = r_.offset();
        if (n < 0 || largest >= n || static_cast<int64_t>(x.size() + count) < n) StoredReader::unusual();
        const auto length = static_cast<size_t>(n);
        if (x.size() > length) x.resize(length);
        std::sort(grown.begin(), grown.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
        for (const Member& element : grown) {
            if (static_cast<size_t>(element.key) != x.size()) StoredReader::unusual();
            r_.seek(element.offset);
            replacement(x.emplace_back());
        }
        if (x.size() != length) StoredReader::unusual();
        r_.seek(end);
    }

    // Each changed node changes in its place before the list takes its new order, in the order of the
    // text: a big plant changes nearly every node a cycle, and reading the changes once is most of the
    // cost of a delta.
    // `ids` are the ids of `x` before the delta: as in the trees, a change names a node by the id it had.
    void change(NodeList& x, const std::vector<int64_t>& ids, bool ascending) {
        Positions positions(ids, ascending);
        std::vector<bool> changed(x.size(), false);
        r_.expect('{');
        if (r_.take('}')) return;
        do {
            const std::string_view key = r_.readKey();
            const auto at = positions.of(StoredReader::decimalKey(key), key.size());
            // The JSON reader keeps the last of two equal keys; this reader has no such rule.
            if (!at || changed[*at]) StoredReader::unusual();
            changed[*at] = true;
            changing_ = *at;
            apply(x[*at]);
        } while (r_.take(','));
        r_.expect('}');
    }

    void nodes(NodeList& x, std::string_view key) {
        std::vector<Node> additions;
        if (is(key, "+")) {
            r_.expect('[');
            if (!r_.take(']')) {
                do {
                    r_.value(additions.emplace_back());
                } while (r_.take(','));
                r_.expect(']');
            }
            r_.expect(',');
            key = r_.readKey();
        }
        // The nodes of a big plant lie far apart in memory; their ids, which the walks below look up
        // many times over, are read from them once. The new order names the nodes by these ids, the
        // ones they had before the delta, as the trees take them.
        std::vector<int64_t> idList;
        idList.reserve(x.size());
        for (const Node& n : std::as_const(x)) idList.push_back(n.id);
        const Ids ids = idsOf(idList);
        if (!ids.distinct) StoredReader::unusual();
        if (!ids.ascending) changes_.whole = true;
        if (is(key, "c")) {
            change(x, idList, ids.ascending);
            r_.expect(',');
            key = r_.readKey();
        }
        if (!is(key, "ids")) StoredReader::unusual();
        std::vector<std::pair<int64_t, int64_t>> runs;
        r_.expect('[');
        if (!r_.take(']')) {
            do {
                r_.expect('[');
                const int64_t first = r_.integer();
                r_.expect(',');
                const int64_t count = r_.integer();
                r_.expect(']');
                runs.emplace_back(first, count);
            } while (r_.take(','));
            r_.expect(']');
        }
        const size_t end = r_.offset();

        // Where each node of the new list comes from: a place in the old list, or ~k for addition k.
        std::vector<int64_t> sources;
        std::vector<uint32_t> uses(x.size(), 0);
        int64_t budget = static_cast<int64_t>(x.size() + additions.size());
        size_t next = 0;
        Positions inOrder(idList, ids.ascending);
        for (const auto& [first, count] : runs) {
            int64_t last = 0;
            if (count < 0 || count > budget || __builtin_add_overflow(first, count, &last))
                StoredReader::unusual();
            budget -= count;
            for (int64_t id = first; id < last; ++id) {
                if (const auto at = inOrder.of(id)) {
                    sources.push_back(static_cast<int64_t>(*at));
                    ++uses[*at];
                } else if (next < additions.size() && additions[next].id == id) {
                    sources.push_back(~static_cast<int64_t>(next++));
                } else {
                    StoredReader::unusual();
                }
            }
        }
        if (next != additions.size()) StoredReader::unusual();

        // The nodes that keep their places stay where they are; the rest are moved or copied behind them.
        size_t kept = 0;
        while (kept < sources.size() && kept < x.size() && sources[kept] == static_cast<int64_t>(kept) &&
               uses[kept] == 1)
            ++kept;
        // A list that dropped nodes (a compacted plant drops thousands from near its start) keeps the
        // rest in their order: they move up in place, and any new nodes come after them.
        size_t moved = kept;
        int64_t last = static_cast<int64_t>(kept) - 1;
        while (moved < sources.size() && sources[moved] > last &&
               uses[static_cast<size_t>(sources[moved])] == 1)
            last = sources[moved++];
        if (std::all_of(sources.begin() + static_cast<std::ptrdiff_t>(moved), sources.end(),
                        [](int64_t source) { return source < 0; })) {
            // Nodes added at the end of a list that kept all the others are checked alone.
            if (kept == x.size()) {
                for (size_t i = kept; i < sources.size(); ++i) changes_.nodes.push_back(i);
            } else {
                changes_.whole = true;
            }
            // Each node moves up from a place above its new one, which no node has taken yet.
            for (size_t i = kept; i < moved; ++i) x[i] = std::move(x[static_cast<size_t>(sources[i])]);
            x.resize(moved);
            for (size_t i = moved; i < sources.size(); ++i)
                x.push_back(std::move(additions[static_cast<size_t>(~sources[i])]));
            r_.seek(end);
            return;
        }
        changes_.whole = true;
        std::vector<Node> rest;
        rest.reserve(sources.size() - kept);
        for (size_t i = kept; i < sources.size(); ++i) {
            const int64_t source = sources[i];
            if (source < 0) {
                rest.push_back(std::move(additions[static_cast<size_t>(~source)]));
                continue;
            }
            const auto at = static_cast<size_t>(source);
            if (--uses[at] == 0 && at >= kept) {
                rest.push_back(std::move(x[at]));
            } else {
                rest.push_back(std::as_const(x)[at]);
            }
        }
        x.resize(kept);
        for (Node& n : rest) x.push_back(std::move(n));
        r_.seek(end);
    }

    StoredReader& r_;
    std::optional<std::string_view> pending_;  // the key read ahead in the record being changed
    ModelDelta::Changes changes_;
    bool atNode_ = false;  // the record being changed is a node
    size_t changing_ = 0;  // the position of the node being changed
};

}  // namespace

void ModelDelta::RoundedReals::write(std::string& out, double x) {
    if (!std::isfinite(x)) {
        out += "null";
        return;
    }
    thread_local stored_text::RealTexts texts;
    texts.write(out, std::bit_cast<uint64_t>(x), [x](char* buffer) {
        const double rounded = HistoryDelta::roundedNumber(x);
        // `rounded` makes such a number the integer 0.
        if (rounded == 0 && x != 0) {
            *buffer = '0';
            return buffer + 1;
        }
        return nlohmann::detail::to_chars(buffer, buffer + 64, rounded);
    });
}

void ModelDelta::writeRounded(std::string& out, const GrowthModel& model) {
    RoundedWriter(out).value(model);
}

bool ModelDelta::write(std::string& out, const GrowthModel& old, const GrowthModel& now) {
    if (Same::values(old, now)) return false;
    DeltaWriter(out).record(old, now);
    return true;
}

ModelDelta::Changes ModelDelta::apply(StoredReader& reader, GrowthModel& stored) {
    const int64_t nextID = stored.nextID;
    DeltaReader delta(reader);
    delta.apply(stored);
    ModelDelta::Changes changes = std::move(delta).changes();
    // Ids at or past a lower `nextID` are faults anywhere in the list.
    if (stored.nextID < nextID) changes.whole = true;
    return changes;
}

}  // namespace verdany
