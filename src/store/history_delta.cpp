/*
 * Computes the difference between two JSON trees as a JSON delta and replays a delta on a base
 * tree. Both halves recurse over one format, in which a delta object's keys choose its meaning:
 * `=` replaces, `o` and `-` edit an object, `a` and `n` edit an array by position, and `ids`, `c`
 * and `+` rebuild an array by element id. The diffing half writes what the applying half reads, so
 * a change to one needs the matching change to the other. Rounding is a separate pass that shares
 * just the depth limit. No state is kept between calls.
 */
#include "store/history_delta.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/decimal.h"
#include "core/json_integer.h"

namespace verdany {

using nlohmann::json;
using Corrupt = HistoryDelta::Corrupt;

namespace {

constexpr int kMaxDepth = HistoryDelta::maxDepth;

// Both diff and apply identify array elements through this function, so they agree on what counts
// as an id. An element that is not an object, or whose `id` is missing or not an integer, yields
// nothing, which makes the diff fall back to positions.
std::optional<int64_t> elementID(const json& x) {
    if (!x.is_object()) return std::nullopt;
    auto it = x.find("id");
    if (it == x.end()) return std::nullopt;
    return jsonInteger(*it);
}

// The wrapper keeps a literal value apart from a nested delta: a new value that is itself an
// object with a key `o` is not mistaken for instructions, because `applyTo` looks for `=` first
// and copies what it holds without descending.
json replacement(const json& value) {
    json d = json::object();
    d["="] = value;
    return d;
}

// ---- equality ----

bool integerEqualsDouble(const json& integer, double d) {
    // The double is converted to the integer type, not the reverse, since a large integer would
    // lose digits as a double: 9007199254740993 would become 9007199254740992.0 and wrongly
    // compare equal to it.
    if (!std::isfinite(d) || d != std::trunc(d)) return false;
    if (integer.is_number_unsigned()) {
        // The range test must precede the cast, as converting an out-of-range double to an integer
        // is undefined. 2^64 itself is excluded, being one past the largest unsigned value.
        if (d < 0 || d >= 0x1.0p64) return false;
        return static_cast<uint64_t>(d) == integer.get<uint64_t>();
    }
    // The lower bound is inclusive because -2^63 is a valid signed value, while 2^63 is not.
    if (d < -0x1.0p63 || d >= 0x1.0p63) return false;
    return static_cast<int64_t>(d) == integer.get<int64_t>();
}

bool numbersEqual(const json& a, const json& b) {
    const bool aFloat = a.is_number_float(), bFloat = b.is_number_float();
    // By this comparison 0.0 equals -0.0, and NaN differs even from itself, so a NaN leaf yields a
    // replacement in a diff.
    if (aFloat && bFloat) return a.get<double>() == b.get<double>();
    if (aFloat) return integerEqualsDouble(b, a.get<double>());
    if (bFloat) return integerEqualsDouble(a, b.get<double>());
    const bool aUnsigned = a.is_number_unsigned(), bUnsigned = b.is_number_unsigned();
    if (aUnsigned && bUnsigned) return a.get<uint64_t>() == b.get<uint64_t>();
    if (!aUnsigned && !bUnsigned) return a.get<int64_t>() == b.get<int64_t>();
    const json& s = aUnsigned ? b : a;
    const json& u = aUnsigned ? a : b;
    // The sign is tested before the cast, which would otherwise turn -1 into 18446744073709551615
    // and match that unsigned number.
    return s.get<int64_t>() >= 0 && static_cast<uint64_t>(s.get<int64_t>()) == u.get<uint64_t>();
}

// ---- diff ----

std::optional<json> diffAt(const json& old, const json& now, int depth);

// Going from {"a":1,"b":2} to {"a":1,"c":3} gives {"-":["b"],"o":{"c":{"=":3}}}. A key holding
// null is present, so it is compared like any other value and not listed as removed.
std::optional<json> diffObject(const json& old, const json& now, int depth) {
    json changes = json::object();
    for (auto it = now.begin(); it != now.end(); ++it) {
        auto before = old.find(it.key());
        if (before == old.end()) {
            changes[it.key()] = replacement(it.value());
        } else if (auto d = diffAt(*before, it.value(), depth + 1)) {
            changes[it.key()] = std::move(*d);
        }
    }
    json removed = json::array();
    for (auto it = old.begin(); it != old.end(); ++it)
        if (!now.contains(it.key())) removed.push_back(it.key());  // objects iterate in ascending key order
    if (changes.empty() && removed.empty()) return std::nullopt;
    json d = json::object();
    // `o` is written even when it is empty and there are just removals, because `applyTo`
    // recognises an object delta by that key and reads `-` only after finding it.
    d["o"] = std::move(changes);
    if (!removed.empty()) d["-"] = std::move(removed);
    return d;
}

// Three outcomes: `applies` false sends the caller to the diff by position, `applies` true without
// a delta means the arrays are equal, and with a delta it holds the change.
struct ByID {
    bool applies = false;
    std::optional<json> delta;
};

// With old ids 1, 2, 3 and new ids 2, 3, 9, where element 3 changed, the delta has `ids`
// [[2,2],[9,1]], the change under `c` as "3", and element 9 whole in `+`. Id 1 is dropped simply
// by not being named.
ByID diffByID(const json& old, const json& now, int depth) {
    // Two empty arrays carry no ids to judge by; the diff by position then finds them equal.
    if (old.empty() && now.empty()) return {};
    std::unordered_map<int64_t, size_t> oldIndex;
    std::vector<int64_t> oldIDs;
    oldIDs.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i) {
        auto id = elementID(old[i]);
        // A missing or repeated id in either array rules this form out, since a run could not say
        // which element it means.
        if (!id || !oldIndex.emplace(*id, i).second) return {};
        oldIDs.push_back(*id);
    }
    std::vector<int64_t> ids;
    ids.reserve(now.size());
    {
        std::unordered_set<int64_t> seen;
        for (const json& element : now) {
            auto id = elementID(element);
            if (!id || !seen.insert(*id).second) return {};
            ids.push_back(*id);
        }
    }
    json changes = json::object();
    json additions = json::array();
    for (size_t i = 0; i < now.size(); ++i) {
        auto found = oldIndex.find(ids[i]);
        if (found == oldIndex.end()) {
            // Additions keep the order of the new array, the order in which `applyByID` consumes
            // them.
            additions.push_back(now[i]);
        } else if (auto d = diffAt(old[found->second], now[i], depth + 1)) {
            changes[std::to_string(ids[i])] = std::move(*d);
        }
    }
    // Order counts too: the same elements in another sequence still need a delta, even with no
    // change inside them.
    if (ids == oldIDs && changes.empty()) return {true, std::nullopt};

    // The new id sequence is packed into [start, count] pairs: 1, 2, 3, 7, 8 becomes
    // [[1,3],[7,2]], and the reordered 3, 1, 2 becomes [[3,1],[1,2]]. An emptied array gives an
    // empty list, which `applyByID` turns back into an empty array.
    json runs = json::array();
    int64_t start = 0, count = 0;
    for (int64_t id : ids) {
        // `start + count` cannot overflow: ids are distinct, so a run never passes the largest one.
        if (count > 0 && id == start + count) {
            ++count;
            continue;
        }
        if (count > 0) runs.push_back(json::array({start, count}));
        start = id;
        count = 1;
    }
    if (count > 0) runs.push_back(json::array({start, count}));

    json d = json::object();
    d["ids"] = std::move(runs);
    if (!changes.empty()) d["c"] = std::move(changes);
    if (!additions.empty()) d["+"] = std::move(additions);
    return {true, std::move(d)};
}

// From [1,2,3] to [1,5] the delta is {"a":{"1":{"=":5}},"n":2}: the new length alone tells that
// the tail is cut, and elements past the old end are stored as replacements.
std::optional<json> diffByIndex(const json& old, const json& now, int depth) {
    json changes = json::object();
    for (size_t i = 0; i < now.size(); ++i) {
        if (i < old.size()) {
            if (auto d = diffAt(old[i], now[i], depth + 1)) changes[std::to_string(i)] = std::move(*d);
        } else {
            changes[std::to_string(i)] = replacement(now[i]);
        }
    }
    if (changes.empty() && old.size() == now.size()) return std::nullopt;
    json d = json::object();
    d["a"] = std::move(changes);
    d["n"] = now.size();
    return d;
}

std::optional<json> diffAt(const json& old, const json& now, int depth) {
    // From the limit on the new value replaces the old one whole: still a correct delta, and one that
    // `apply` accepts, since it sits no deeper than the limit.
    if (depth >= kMaxDepth) return replacement(now);
    if (old.is_object() && now.is_object()) return diffObject(old, now, depth);
    if (old.is_array() && now.is_array()) {
        ByID byID = diffByID(old, now, depth);
        // The explicit move matters: returning a member of a local object would otherwise copy the
        // whole delta tree.
        if (byID.applies) return std::move(byID.delta);
        return diffByIndex(old, now, depth);
    }
    if (HistoryDelta::same(old, now)) return std::nullopt;
    // Values of different shapes also end here, for instance an object that became an array, since
    // `same` is false for any object or array.
    return replacement(now);
}

// ---- apply ----

bool isIntegerRuns(const json& ids) {
    // Checks only that the runs hold integers. A run of the wrong length, such as [1,2,3], passes
    // here and is refused later by `validRun`, so it is reported as a bad run rather than an
    // unknown change.
    if (!ids.is_array()) return false;
    for (const json& run : ids) {
        if (!run.is_array()) return false;
        for (const json& x : run)
            if (!jsonInteger(x)) return false;
    }
    return true;
}

// A run [s, n] that fits the remaining budget and the 64-bit range.
std::optional<std::pair<int64_t, int64_t>> validRun(const json& run, int64_t budget) {
    if (run.size() != 2) return std::nullopt;
    // The dereference relies on `isIntegerRuns` having accepted the runs before `applyByID` is
    // entered.
    const int64_t s = *jsonInteger(run[0]);
    const int64_t n = *jsonInteger(run[1]);
    int64_t end = 0;
    // The budget bounds the loops over a run before they start: with 3 base elements and 1
    // addition, [1,5] is refused. The overflow test lets callers compute `s + k` for each k below
    // n.
    if (n < 0 || n > budget || __builtin_add_overflow(s, n, &end)) return std::nullopt;
    return std::pair{s, n};
}

void applyTo(json& slot, bool present, const json& delta, int depth);

void applyObject(json& slot, bool present, const json& delta, const json& members, int depth) {
    // `present` tells a value that does not exist from one that is JSON null: the first starts as
    // an empty object, the second is an error.
    if (!present) {
        slot = json::object();
    } else if (!slot.is_object()) {
        throw Corrupt("oggetto atteso");
    }
    for (auto it = members.begin(); it != members.end(); ++it) {
        auto target = slot.find(it.key());
        if (target != slot.end()) {
            applyTo(*target, true, it.value(), depth + 1);
        } else {
            json fresh;
            applyTo(fresh, false, it.value(), depth + 1);
            slot[it.key()] = std::move(fresh);
        }
    }
    auto removed = delta.find("-");
    if (removed != delta.end() && removed->is_array() &&
        std::all_of(removed->begin(), removed->end(), [](const json& k) { return k.is_string(); })) {
        // Removals come after the members, so a key named in both ends up absent. Erasing a key
        // that is not there has no effect.
        for (const json& key : *removed) slot.erase(key.get_ref<const std::string&>());
    }
}

void applyByIndex(json& slot, bool present, const json& members, int64_t n, int depth) {
    if (!present) {
        slot = json::array();
    } else if (!slot.is_array()) {
        throw Corrupt("array atteso");
    }
    const auto baseLength = static_cast<int64_t>(slot.size());
    // Each member can add at most one element of its own, so a base of 2 with one member cannot
    // honestly reach length 4. This also keeps the null filling below within the base plus member
    // count.
    if (n < 0 || baseLength + static_cast<int64_t>(members.size()) < n)
        throw Corrupt("lunghezza " + std::to_string(n) + " non valida");

    std::vector<std::pair<int64_t, const json*>> changes;
    changes.reserve(members.size());
    for (auto it = members.begin(); it != members.end(); ++it) {
        auto i = parseDecimal(it.key());
        if (!i || *i < 0 || *i >= n) throw Corrupt("indice " + it.key() + " fuori dall'array");
        changes.emplace_back(*i, &it.value());
    }
    // Ascending index order, so that hand-made deltas that grow an array do not depend on key text order.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    auto& result = slot.get_ref<json::array_t&>();
    // Cutting comes first, so that every index below the new size refers to an element that stays.
    if (baseLength > n) result.resize(static_cast<size_t>(n));
    for (const auto& [index, d] : changes) {
        const auto i = static_cast<size_t>(index);
        if (i < result.size()) {
            applyTo(result[i], true, *d, depth + 1);
        } else {
            result.resize(i);  // the gap fills with nulls
            json fresh;
            applyTo(fresh, false, *d, depth + 1);
            result.push_back(std::move(fresh));
        }
    }
    // The earlier length test is necessary but not sufficient: a base of 1, `n` 2 and a single
    // member "0" pass it, yet nothing fills index 1 and the result is still one short.
    if (static_cast<int64_t>(result.size()) != n)
        throw Corrupt("array di " + std::to_string(result.size()) + " elementi invece di " +
                      std::to_string(n));
}

// Rebuilds the array in the order of the runs. Each named id is taken from the base, with its `c`
// change applied, or else must be the next element of `+`; base elements that no run names are
// left out.
void applyByID(json& slot, bool present, const json& delta, const json& runs, int depth) {
    if (!present) {
        slot = json::array();
    } else if (!slot.is_array()) {
        throw Corrupt("array atteso");
    }
    // The slot is emptied here and refilled only at the end, so an exception in between leaves it
    // without its elements.
    json::array_t base = std::move(slot.get_ref<json::array_t&>());
    std::unordered_map<int64_t, size_t> byID;
    for (size_t i = 0; i < base.size(); ++i)
        if (auto id = elementID(base[i])) byID[*id] = i;

    const json* changes = nullptr;
    if (auto c = delta.find("c"); c != delta.end() && c->is_object()) changes = &*c;
    const json* additions = nullptr;
    if (auto plus = delta.find("+"); plus != delta.end() && plus->is_array()) additions = &*plus;
    const size_t additionCount = additions ? additions->size() : 0;
    const int64_t budget = static_cast<int64_t>(base.size() + additionCount);

    // How often the runs name each base element, so that its last use can take it instead of a copy.
    std::vector<size_t> uses(base.size(), 0);
    {
        int64_t left = budget;
        for (const json& run : runs) {
            auto valid = validRun(run, left);
            // Stopping quietly is enough, because the second pass goes through the same runs with
            // the same budget and throws at this very run. The counts are thus complete for every
            // run it gets to use.
            if (!valid) break;
            left -= valid->second;
            for (int64_t k = 0; k < valid->second; ++k)
                if (auto found = byID.find(valid->first + k); found != byID.end()) ++uses[found->second];
        }
    }

    json::array_t result;
    result.reserve(static_cast<size_t>(budget));
    int64_t left = budget;
    size_t next = 0;
    for (const json& run : runs) {
        auto valid = validRun(run, left);
        if (!valid) throw Corrupt("tratto di id non valido");
        left -= valid->second;
        for (int64_t k = 0; k < valid->second; ++k) {
            const int64_t j = valid->first + k;
            if (auto found = byID.find(j); found != byID.end()) {
                const size_t i = found->second;
                json element;
                // If an id is named twice, the first use copies the base element and the second
                // moves it; moving at once would leave the later use with a gutted element.
                if (--uses[i] == 0) {
                    element = std::move(base[i]);
                } else {
                    element = base[i];
                }
                if (changes) {
                    if (auto d = changes->find(std::to_string(j)); d != changes->end())
                        applyTo(element, true, *d, depth + 1);
                }
                result.push_back(std::move(element));
                continue;
            }
            // Additions must match the runs in order. An addition without an id compares unequal
            // to `j` and is refused as well.
            if (next >= additionCount || elementID((*additions)[next]) != j)
                throw Corrupt("elemento " + std::to_string(j) + " mancante");
            result.push_back((*additions)[next]);
            ++next;
        }
    }
    // Each addition has to be consumed by a run, otherwise delta and runs disagree about the new
    // array.
    if (next != additionCount) throw Corrupt("elementi nuovi in più");
    slot = std::move(result);
}

void applyTo(json& slot, bool present, const json& delta, int depth) {
    if (depth > kMaxDepth) throw Corrupt("cambiamento troppo annidato");
    if (!delta.is_object()) throw Corrupt("cambiamento non valido");
    // The order of these tests is part of the format: `=` wins over any other key beside it. A
    // form whose parts have the wrong type is passed over, and the delta is refused if no later
    // form fits.
    if (auto value = delta.find("="); value != delta.end()) {
        slot = *value;
        return;
    }
    if (auto members = delta.find("o"); members != delta.end() && members->is_object()) {
        applyObject(slot, present, delta, *members, depth);
        return;
    }
    auto members = delta.find("a");
    auto length = delta.find("n");
    if (members != delta.end() && members->is_object() && length != delta.end()) {
        if (auto n = jsonInteger(*length)) {
            applyByIndex(slot, present, *members, *n, depth);
            return;
        }
    }
    if (auto runs = delta.find("ids"); runs != delta.end() && isIntegerRuns(*runs)) {
        applyByID(slot, present, delta, *runs, depth);
        return;
    }
    throw Corrupt("cambiamento sconosciuto");
}

// ---- rounding ----

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double pow10(int k) {
    // Powers of ten up to 10^22 are exact doubles, so the table gives exact factors; beyond it
    // `std::pow` may be slightly off, which can affect the choice of digits but not how
    // `decimalValue` converts them.
    return k >= 0 && k <= 22 ? kPow10[k] : std::pow(10.0, k);
}

// The double nearest to m × 10^e, for a whole m below 2^53 and e < 0.
double decimalValue(double m, int e) {
    // Both operands are exact here, so the one division is correctly rounded.
    if (-e <= 22) return m / kPow10[-e];
    char text[48];
    // Past 10^22 the divisor is no longer exact, so the value goes through decimal text, such as
    // 1235e-30, and `from_chars` picks the nearest double.
    const int length = std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), e);
    double value = 0;
    std::from_chars(text, text + length, value);
    return value;
}

json roundNumber(double x) {
    const double value = HistoryDelta::roundedNumber(x);
    if (value == 0 && x != 0) return int64_t{0};
    return value;
}

void roundInPlace(json& tree, int depth) {
    // Numbers below the limit stay unrounded. Integers are left alone at every depth, as only
    // floating values reach `roundNumber`.
    if (depth > kMaxDepth) return;
    if (tree.is_object() || tree.is_array()) {
        for (json& child : tree) roundInPlace(child, depth + 1);
    } else if (tree.is_number_float()) {
        tree = roundNumber(tree.get<double>());
    }
}

}  // namespace

std::optional<json> HistoryDelta::diff(const json& old, const json& now) {
    return diffAt(old, now, 0);
}

json HistoryDelta::apply(std::optional<json> base, const json& delta) {
    // Works on its own tree, so a delta that throws halfway leaves no partial result with the
    // caller. Without a base the tree starts as null, and the flag passed on marks it as absent.
    json result = base ? std::move(*base) : json();
    applyTo(result, base.has_value(), delta, 0);
    return result;
}

double HistoryDelta::roundedNumber(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double magnitude = std::fabs(x);
    // The exponent of the last kept digit: -3 from 1 upwards, lower for smaller numbers. For
    // 0.0123456 the logarithm's floor is -2, so e is -5, m is round(1234.56) = 1235 and the result
    // is 0.01235.
    const int e = magnitude >= 1 ? -3 : std::min(static_cast<int>(std::floor(std::log10(magnitude))) - 3, -3);
    const double m = std::round(magnitude * pow10(-e));
    // Keeps m below 2^53, as `decimalValue` requires. Written as a negation, it also returns x
    // unchanged when the scale overflows to infinity, as it does for magnitudes below about
    // 1e-305.
    if (!(m < 9e15)) return x;
    if (m == 0) return 0;
    const double value = decimalValue(m, e);
    // Rounding works on the magnitude and restores the sign here, so x and -x round to opposite
    // values.
    return std::signbit(x) ? -value : value;
}

json HistoryDelta::rounded(json tree) {
    roundInPlace(tree, 0);
    return tree;
}

bool HistoryDelta::same(const json& a, const json& b) {
    const bool aNumeric = a.is_number() || a.is_boolean();
    const bool bNumeric = b.is_number() || b.is_boolean();
    if (aNumeric && bNumeric) {
        // A boolean and a number differ even for true and 1, so such a change of kind is recorded
        // in a diff.
        if (a.is_boolean() != b.is_boolean()) return false;
        if (a.is_boolean()) return a.get<bool>() == b.get<bool>();
        return numbersEqual(a, b);
    }
    if (a.is_string() && b.is_string())
        return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    return a.is_null() && b.is_null();
}

}  // namespace verdany
