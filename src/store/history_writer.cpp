#include "store/history_writer.h"

#include <algorithm>
#include <limits>
#include <set>
#include <system_error>

#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/history_reader.h"
#include "store/json_text.h"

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

HistoryWriter::Written HistoryWriter::append(HistoryKind kind, std::string_view model, int64_t cycle,
                                             const std::string& pot, std::optional<CutTool> tool,
                                             double date) {
    const std::string current = HistoryCodec::zip(HistoryCodec::record(kind, date, cycle, pot, tool, model));
    // A link standing in for the plant folder or "storia" would carry the writes out of the store.
    file_io::requireRealFolder(folder_);
    file_io::writeAtomically(HistoryFile::currentURL(folder_), current);

    const int64_t newest = files_.empty() ? 0 : files_.back().seq;
    if (kind == HistoryKind::saved) return Written{newest, 0, static_cast<int64_t>(current.size()), false};
    if (newest == std::numeric_limits<int64_t>::max())
        throw HistoryDelta::Corrupt("storia: numero fuori dai limiti");
    const int64_t seq = newest + 1;
    json tree = HistoryDelta::rounded(json_text::parse(model));

    if (!base_ && !files_.empty() && files_.back().kind != HistoryKind::saved && mayWriteDelta()) {
        try {
            HistoryReader reader(files_);
            json last = reader.tree(files_.size() - 1);
            if (auto it = last.find("model"); it != last.end())
                base_ = Base{files_.back().seq, HistoryDelta::rounded(std::move(*it))};
        } catch (const std::exception&) {
            // An unreadable newest file only means that this record is written whole.
        }
    }

    json record = json::object();
    record["format"] = HistoryRecord::currentFormat;
    record["kind"] = toString(kind);
    record["date"] = date;
    record["cycle"] = cycle;
    record["pot"] = pot;
    if (tool) record["tool"] = toString(*tool);
    const bool delta = base_ && !files_.empty() && base_->seq == files_.back().seq && mayWriteDelta();
    if (delta) {
        record["base"] = base_->seq;
        auto change = HistoryDelta::diff(base_->tree, tree);
        record["delta"] = change ? std::move(*change) : json{{"o", json::object()}};
    } else {
        record["model"] = std::move(tree);
    }
    const std::string text = record.dump();
    if (!delta) tree = std::move(record["model"]);
    const std::string zipped = HistoryCodec::zip(text);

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
    base_ = Base{seq, std::move(tree)};
    sinceFull_ = delta ? sinceFull_ + 1 : 0;
    return Written{seq, static_cast<int64_t>(zipped.size()), static_cast<int64_t>(current.size()), delta};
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
