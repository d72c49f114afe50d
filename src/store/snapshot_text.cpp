#include "store/snapshot_text.h"

#include <algorithm>
#include <type_traits>

#include "core/stored_form.h"
#include "core/stored_text.h"

namespace verdany {

namespace {

using Writer = stored_text::Writer<stored_text::ExactReals>;

// Counts the members a visit goes through.
struct CountMembers {
    size_t n = 0;
    template <class... A>
    void operator()(const char*, const A&...) {
        ++n;
    }
    template <class... A>
    void unlessZero(const char*, const A&...) {
        ++n;
    }
};

// The members of an internode, in their stored order.
size_t memberCount() {
    static const size_t count = [] {
        CountMembers c;
        const Node node;
        Stored<Node>::members(c, node);
        return c.n;
    }();
    return count;
}

uint32_t offset(size_t at) {
    return static_cast<uint32_t>(at);
}

// The text buffer of the thread, which takes the place of the last text after each write. One that
// grew past this is let go.
constexpr size_t kKeptBuffer = size_t{64} << 20;

std::string& spare() {
    thread_local std::string kept;
    return kept;
}

// Writes every member of an internode afresh and notes where each starts.
struct FreshMembers {
    Writer& w;
    std::string& out;
    std::vector<uint32_t>& spans;

    template <size_t N, class T>
    void operator()(const char (&key)[N], const T& x) {
        spans.push_back(offset(out.size()));
        w(key, x);
    }
    template <size_t N>
    void unlessZero(const char (&key)[N], double x) {
        spans.push_back(offset(out.size()));
        w.unlessZero(key, x);
    }
};

// Writes the members of an internode against its counterpart in the last text: a run of members
// whose texts are the same is copied from there at once, any other member is written afresh. Every
// member but the first (a real, always present) starts with its comma in both texts, so a copied
// member reads the same wherever it lands.
class ReusedMembers {
public:
    ReusedMembers(std::string& out, std::vector<uint32_t>& spans, const std::string& last,
                  const uint32_t* old)
        : out_(out), spans_(spans), last_(last), old_(old), from_(old[1]), to_(old[1]) {}

    template <size_t N, class T>
    void operator()(const char (&key)[N], const T& a, const T& b) {
        stored_text::SameText compare;
        compare(key, a, b);
        member(compare.same, [&](Writer& w) { w(key, b); });
    }
    template <size_t N>
    void unlessZero(const char (&key)[N], double a, double b) {
        stored_text::SameText compare;
        compare.unlessZero(key, a, b);
        member(compare.same, [&](Writer& w) { w.unlessZero(key, b); });
    }

    void flush() {
        if (to_ > from_) out_.append(last_, from_, to_ - from_);
        from_ = to_;
    }

private:
    template <class Write>
    void member(bool same, Write&& write) {
        const uint32_t start = old_[1 + index_], end = old_[2 + index_];
        spans_.push_back(offset(out_.size() + (to_ - from_)));
        if (same) {
            if (start != to_) {
                flush();
                from_ = start;
            }
            to_ = end;
        } else {
            flush();
            from_ = to_ = end;
            Writer w(out_, index_ == 0);
            write(w);
        }
        ++index_;
    }

    std::string& out_;
    std::vector<uint32_t>& spans_;
    const std::string& last_;
    const uint32_t* old_;
    size_t index_ = 0;
    uint32_t from_, to_;  // the run of the last text still to copy
};

// The model's members through the JSON writer, its internodes through `nodes`.
template <class Nodes>
struct ModelMembers {
    Writer& w;
    Nodes& nodes;

    template <size_t N, class T>
    void operator()(const char (&key)[N], const T& x) {
        if constexpr (std::is_same_v<T, NodeList>) {
            w.custom(key, [&] { nodes(x); });
        } else {
            w(key, x);
        }
    }
    template <size_t N>
    void unlessZero(const char (&key)[N], double x) {
        w.unlessZero(key, x);
    }
};

}  // namespace

void SnapshotText::clear() {
    std::string().swap(text_);
    model_.reset();
    spans_ = {};
    nextSpans_ = {};
}

const std::string& SnapshotText::write(const HistoryCodec::Head& head, const GrowthModel& model) {
    std::string& out = spare();
    out.clear();
    nextSpans_.clear();
    try {
        HistoryCodec::writeSnapshotHead(out, head);
        out += '{';
        Writer w(out);
        auto nodes = [&](const NodeList& list) { writeNodes(out, list); };
        ModelMembers<decltype(nodes)> members{w, nodes};
        Stored<GrowthModel>::members(members, model);
        out += "}}";
    } catch (...) {
        clear();
        throw;
    }
    text_.swap(out);
    spans_.swap(nextSpans_);
    // The last spans are read only while the next text is written; a big plant's run to megabytes.
    std::vector<uint32_t>().swap(nextSpans_);
    model_.emplace(GrowthModel::copying(model));
    // Offsets are kept in 32 bits.
    if (text_.size() > UINT32_MAX) clear();
    if (out.capacity() > kKeptBuffer) std::string().swap(out);
    return text_;
}

void SnapshotText::writeNodes(std::string& out, const NodeList& nodes) {
    const size_t stride = memberCount() + 2;
    const NodeList* old = model_ ? &model_->nodes : nullptr;
    const size_t oldCount = old ? std::min(old->size(), spans_.size() / stride) : 0;
    constexpr size_t chunk = NodeList::chunkSize;
    nextSpans_.reserve(nodes.size() * stride);
    out += '[';
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i > 0) out += ',';
        const uint32_t* last = i < oldCount ? &spans_[i * stride] : nullptr;
        if (last && i % chunk == 0 && i + chunk <= std::min(oldCount, nodes.size()) &&
            NodeList::sameChunk(*old, nodes, i / chunk)) {
            // A block of internodes both models share: its text, commas between included, at once.
            const size_t from = last[0], to = spans_[(i + chunk) * stride - 1] + size_t{1};
            const int64_t shift = static_cast<int64_t>(out.size()) - static_cast<int64_t>(from);
            out.append(text_, from, to - from);
            for (size_t j = 0; j < chunk * stride; ++j)
                nextSpans_.push_back(static_cast<uint32_t>(static_cast<int64_t>(last[j]) + shift));
            i += chunk - 1;
            continue;
        }
        nextSpans_.push_back(offset(out.size()));
        out += '{';
        if (last) {
            ReusedMembers members(out, nextSpans_, text_, last);
            Stored<Node>::members(members, (*old)[i], nodes[i]);
            members.flush();
        } else {
            Writer w(out);
            FreshMembers members{w, out, nextSpans_};
            Stored<Node>::members(members, nodes[i]);
        }
        nextSpans_.push_back(offset(out.size()));
        out += '}';
    }
    out += ']';
}

}  // namespace verdany
