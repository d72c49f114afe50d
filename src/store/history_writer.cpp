#include "store/history_writer.h"

#include <algorithm>
#include <future>
#include <limits>
#include <set>
#include <system_error>

#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/history_reader.h"
#include "store/json_text.h"
#include "store/model_delta.h"
#include "store/snapshot_pieces.h"

namespace verdany {

namespace fs = std::filesystem;
using nlohmann::json;

HistoryWriter::HistoryWriter(fs::path folder) : folder_(std::move(folder)) {
    HistoryFile::setAsideLinks(folder_);
    files_ = HistoryFile::all(folder_);
    countSinceFull();
}

void HistoryWriter::countSinceFull() {
    sinceFull_ = 0;
    for (auto it = files_.rbegin(); it != files_.rend() && it->delta; ++it) ++sinceFull_;
}

namespace {

// Room for a text expected to be about `expected` bytes: a little more, so that a plant grown since
// the last one still fits without the text being copied to a larger block.
std::string textRoom(size_t expected) {
    std::string text;
    if (expected > 0) text.reserve(expected + expected / 16 + 4096);
    return text;
}

// The snapshot's text, in a buffer the thread keeps between appends: a long-lived plant's snapshot
// runs to tens of megabytes, and fresh pages for it cost a fault each, more than writing it does. One
// buffer serves every plant the thread writes, rather than one text kept for each; one that grew past
// 64 MiB is let go after the append.
class SnapshotBuffer {
public:
    SnapshotBuffer() : text(kept()) { text.clear(); }
    ~SnapshotBuffer() {
        if (text.capacity() > (size_t{64} << 20)) std::string().swap(text);
    }
    SnapshotBuffer(const SnapshotBuffer&) = delete;
    SnapshotBuffer& operator=(const SnapshotBuffer&) = delete;

    std::string& text;

    static void letGo() { std::string().swap(kept()); }

private:
    static std::string& kept() {
        thread_local std::string buffer;
        return buffer;
    }
};

// The record the JSON trees make of a delta against a base that is a tree, as the trees always did.
std::string treeDeltaRecord(const HistoryCodec::Head& head, int64_t base, const json& old,
                            const GrowthModel& model) {
    const json now = HistoryDelta::rounded(json_text::parse(model.encodedText()));
    json record = json::object();
    record["format"] = head.format;
    record["kind"] = head.kind;
    record["date"] = head.date;
    record["cycle"] = head.cycle;
    record["pot"] = head.pot;
    if (head.tool) record["tool"] = *head.tool;
    record["base"] = base;
    auto change = HistoryDelta::diff(old, now);
    record["delta"] = change ? std::move(*change) : json{{"o", json::object()}};
    return record.dump();
}

}  // namespace

// The size from which a plant's history record is made beside its snapshot, and its snapshot in
// pieces on threads of their own.
constexpr int64_t kRecordThreadNodes = 8192;
constexpr size_t kSnapshotPieces = 4;

void HistoryWriter::recoverBase() {
    try {
        HistoryReader reader(files_);
        const size_t last = files_.size() - 1;
        if (std::optional<GrowthModel> stored = reader.stored(last)) {
            base_ = Base{files_.back().seq, std::make_shared<const GrowthModel>(std::move(*stored)), json()};
            return;
        }
        json tree = reader.tree(last);
        if (auto it = tree.find("model"); it != tree.end())
            base_ = Base{files_.back().seq, nullptr, HistoryDelta::rounded(std::move(*it))};
    } catch (const std::exception&) {
        // An unreadable newest file only means that this record is written whole.
    }
}

HistoryWriter::Zipped HistoryWriter::zippedRecord(const HistoryCodec::Head& head, const GrowthModel& model,
                                                  bool delta, size_t expected) const {
    std::string text = textRoom(expected);
    if (!delta) {
        HistoryCodec::writeFull(text, head, model);
    } else if (base_->model) {
        HistoryCodec::writeDelta(text, head, base_->seq, *base_->model, model);
    } else {
        text = treeDeltaRecord(head, base_->seq, base_->tree, model);
    }
    return Zipped{HistoryCodec::zip(text), text.size()};
}

HistoryWriter::Written HistoryWriter::append(HistoryKind kind, const GrowthModel& model,
                                             const std::string& pot, std::optional<CutTool> tool,
                                             double date) {
    return append(kind, std::make_shared<const GrowthModel>(GrowthModel::copying(model)), pot, tool, date);
}

HistoryWriter::Written HistoryWriter::append(HistoryKind kind, std::shared_ptr<const GrowthModel> kept,
                                             const std::string& pot, std::optional<CutTool> tool,
                                             double date) {
    const GrowthModel& model = *kept;
    const HistoryCodec::Head head = HistoryCodec::head(kind, date, model.cycle, pot, tool);
    const int64_t newest = files_.empty() ? 0 : files_.back().seq;
    const bool recorded = kind != HistoryKind::saved && newest != std::numeric_limits<int64_t>::max();
    bool delta = false;
    // The history record of a big plant is made and compressed on a thread of its own while the snapshot
    // is: the two are independent, and each takes tens of milliseconds. Only reads of `model` and of the
    // base are shared. A small plant's record costs less than starting a thread.
    std::future<Zipped> record;
    if (recorded) {
        if (!base_ && !files_.empty() && files_.back().kind != HistoryKind::saved && mayWriteDelta())
            recoverBase();
        delta = base_ && !files_.empty() && base_->seq == files_.back().seq && mayWriteDelta();
        const size_t expected = delta ? deltaText_ : fullText_;
        record = std::async(
            std::ssize(model.nodes) >= kRecordThreadNodes ? std::launch::async : std::launch::deferred,
            [this, &head, &model, delta, expected] { return zippedRecord(head, model, delta, expected); });
    }

    std::string current;
    if (std::ssize(model.nodes) >= kRecordThreadNodes) {
        current = SnapshotPieces::zipped(head, model, {.pieces = kSnapshotPieces});
    } else {
        SnapshotBuffer snapshot;
        HistoryCodec::writeSnapshot(snapshot.text, head, model);
        current = HistoryCodec::zip(snapshot.text);
    }
    // A link standing in for the plant folder or "storia" would carry the writes out of the store.
    file_io::requireRealFolder(folder_);
    file_io::writeAtomically(HistoryFile::currentURL(folder_), current);

    if (kind == HistoryKind::saved) return Written{newest, 0, static_cast<int64_t>(current.size()), false};
    if (!recorded) throw HistoryDelta::Corrupt("storia: numero fuori dai limiti");
    const int64_t seq = newest + 1;
    const Zipped made = record.get();
    (delta ? deltaText_ : fullText_) = made.textBytes;
    const std::string& zipped = made.bytes;

    const fs::path dir = HistoryFile::dir(folder_);
    file_io::requireRealFolder(dir);
    const fs::path url = dir / HistoryFile::name(seq, kind, delta);
    file_io::writeAtomically(url, zipped);

    if (!files_.empty() && files_.back().kind == HistoryKind::saved) {
        std::error_code ignored;
        fs::remove(files_.back().url, ignored);
        files_.pop_back();
    }
    files_.push_back(HistoryFile{seq, kind, url, delta});
    base_ = Base{seq, std::move(kept), json()};
    sinceFull_ = delta ? sinceFull_ + 1 : 0;
    return Written{seq, static_cast<int64_t>(zipped.size()), static_cast<int64_t>(current.size()), delta};
}

void HistoryWriter::letBuffersGo() {
    SnapshotPieces::letBuffersGo();
    SnapshotBuffer::letGo();
}

void HistoryWriter::remove(const std::vector<int64_t>& seqs) {
    if (seqs.empty()) return;
    const std::set<int64_t> listed(seqs.begin(), seqs.end());
    const int64_t smallest = *listed.begin();
    std::vector<HistoryFile> kept;
    kept.reserve(files_.size());
    for (HistoryFile& file : files_) {
        const bool doomed =
            listed.count(file.seq) > 0 || (file.kind == HistoryKind::saved && file.seq > smallest);
        if (doomed) {
            std::error_code error;
            fs::remove(file.url, error);
            // A file that would not go stays listed, so that no later append reuses its number.
            if (!error) continue;
        }
        kept.push_back(std::move(file));
    }
    files_ = std::move(kept);
    base_.reset();
    countSinceFull();
}

std::optional<HistoryRecord> HistoryWriter::latest(const std::function<void(const std::string&)>& problem) {
    auto report = [&](const std::string& text) {
        if (problem) problem(text);
    };
    if (file_io::exists(HistoryFile::currentURL(folder_))) {
        try {
            return HistoryFile::readCurrent(folder_);
        } catch (const std::exception& error) {
            report(std::string("attuale.json.z non leggibile (") + error.what() + "): riparto dalla storia");
        }
    }
    HistoryReader reader(files_);
    for (size_t i = files_.size(); i-- > 0;) {
        try {
            return reader.read(i);
        } catch (const std::exception& error) {
            // The line names the file that is damaged, which for a delta may be the record it rests
            // on; the records between rest on it too, so the walk goes on from the one before it.
            const size_t damaged = std::min(i, reader.lastFailure().value_or(i));
            report("storia: " + files_[damaged].fileName() + " non leggibile, provo lo stato precedente (" +
                   error.what() + ")");
            i = damaged;
        }
    }
    return std::nullopt;
}

}  // namespace verdany
