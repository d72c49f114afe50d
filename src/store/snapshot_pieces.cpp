#include "store/snapshot_pieces.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/parallel_for.h"
#include "core/stored_form.h"
#include "core/stored_text.h"

namespace verdany {

namespace {

using Writer = stored_text::Writer<stored_text::ExactReals>;

// Texts and compressed rooms kept past this, in all, are let go after the call.
constexpr size_t kKeptBytes = size_t{64} << 20;

// One piece of the snapshot: its text and the room its compressed bytes go to. The room is never
// cleared, so that only the pages the compressor writes cost memory.
struct Piece {
    std::string text;
    std::unique_ptr<char[]> room;
    size_t roomSize = 0;
    size_t zipped = 0;

    // Compresses the text into the room; `zipped` stays 0 when the compressor could not take it.
    void zip(bool last) {
        const size_t wanted = HistoryCodec::zipRoom(text.size());
        if (roomSize < wanted) {
            room.reset();
            room.reset(new char[wanted]);
            roomSize = wanted;
        }
        zipped = HistoryCodec::zipPiece(text, last, room.get(), roomSize);
    }
};

std::vector<Piece>& keptPieces() {
    thread_local std::vector<Piece> kept;
    return kept;
}

// The members of the model around its internodes: those before them into one text, which ends by
// opening their list, and those after them into another, which begins by closing it.
struct AroundNodes {
    std::string& before;
    std::string& after;
    Writer beforeWriter{before};
    Writer afterWriter{after, false};
    const NodeList* nodes = nullptr;

    template <size_t N, class T>
    void operator()(const char (&key)[N], const T& x) {
        if constexpr (std::is_same_v<T, NodeList>) {
            beforeWriter.custom(key, [&] { before += '['; });
            after += ']';
            nodes = &x;
        } else {
            (nodes ? afterWriter : beforeWriter)(key, x);
        }
    }
    template <size_t N>
    void unlessZero(const char (&key)[N], double x) {
        (nodes ? afterWriter : beforeWriter).unlessZero(key, x);
    }
};

// The internodes from `from` to `to`, each but the list's first after its comma.
void writeRun(std::string& out, const NodeList& nodes, size_t from, size_t to) {
    Writer w(out);
    for (size_t i = from; i < to; ++i) {
        if (i > 0) out += ',';
        w.value(nodes[i]);
    }
}

}  // namespace

std::string SnapshotPieces::zipped(const HistoryCodec::Head& head, const GrowthModel& model,
                                   Options options) {
    std::vector<Piece>& kept = keptPieces();
    const size_t count = model.nodes.size();
    const size_t runs = std::max<size_t>(1, std::min(options.pieces, count));
    // The first run follows the text before the internodes; the text after them is a piece of its own.
    if (kept.size() < runs + 1) kept.resize(runs + 1);
    for (Piece& piece : kept) piece.text.clear();
    std::string& first = kept[0].text;
    std::string& last = kept[runs].text;

    HistoryCodec::writeSnapshotHead(first, head);
    first += '{';
    AroundNodes around{first, last};
    Stored<GrowthModel>::members(around, model);
    last += "}}";
    const NodeList& nodes = model.nodes;
    auto bound = [&](size_t run) { return count * run / runs; };

    // Each run after the text before it (the first after the head), and the text after the internodes.
    parallelFor(runs + 1, runs, [&](size_t piece) {
        if (piece < runs) writeRun(kept[piece].text, nodes, bound(piece), bound(piece + 1));
        kept[piece].zip(piece == runs);
    });

    const auto used = std::span(kept).first(runs + 1);
    std::string zipped;
    if (std::all_of(used.begin(), used.end(), [](const Piece& p) { return p.zipped > 0; })) {
        size_t total = 0;
        for (const Piece& piece : used) total += piece.zipped;
        zipped.reserve(total);
        for (const Piece& piece : used) zipped.append(piece.room.get(), piece.zipped);
    } else {
        // A piece the fast compressor could not take: the whole text in one stream as any other.
        std::string text;
        for (const Piece& piece : used) text += piece.text;
        zipped = HistoryCodec::zip(text);
    }

    size_t keptBytes = 0;
    for (const Piece& piece : kept) keptBytes += piece.text.capacity() + piece.zipped;
    if (keptBytes > kKeptBytes) std::vector<Piece>().swap(kept);
    return zipped;
}

void SnapshotPieces::letBuffersGo() {
    std::vector<Piece>().swap(keptPieces());
}

}  // namespace verdany
