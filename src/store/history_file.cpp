/*
 * Names, lists and opens the numbered files of a plant's history, and opens its current snapshot.
 * What `name` builds, `parse` takes apart again, and both `all` and `setAsideLinks` rely on
 * `parse` to tell history files from other entries of the folder. Both forms of `unzipped` read
 * the compressed bytes under a size bound and hand them to HistoryCodec with the limit for the
 * unzipped text. Nothing is kept between calls, so a listing is as old as the call that made it.
 */
#include "store/history_file.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "base/decimal.h"
#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_delta.h"

namespace verdany {

namespace fs = std::filesystem;

namespace {

// Raw DEFLATE never shrinks data by more than about a thousand to one, nor grows it by more than a few
// bytes per block, so a compressed file larger than this cannot unzip within `limit`.
size_t maxCompressed(size_t limit) {
    // A limit of 6400 bytes gives 6400 + 100 = 6500.
    return limit + limit / 64;
}

// The compressed bytes of a history file within what `limit` allows to unzip. Throws as `unzipped` does.
std::string zippedBytes(const fs::path& url, size_t limit) {
    file_io::ReadResult read = file_io::readFile(url, maxCompressed(limit));
    if (read.status == file_io::ReadResult::Status::tooLarge)
        throw HistoryDelta::Corrupt(url.filename().string() + ": file compresso oltre " +
                                    std::to_string(maxCompressed(limit)) + " byte");
    if (read.status == file_io::ReadResult::Status::link)
        throw HistoryDelta::Corrupt(url.filename().string() + " è un collegamento simbolico");
    // Whatever else went wrong is an I/O failure and keeps its error code, so that callers can
    // tell it from a damaged file.
    if (!read.ok()) throw std::system_error(read.error, "lettura di " + url.filename().string());
    return std::move(read.bytes);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first: with a text shorter than the suffix the subtraction would wrap
    // around.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string HistoryFile::name(int64_t seq, HistoryKind kind, bool delta) {
    char number[32];
    std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(seq));
    return std::string(number) + "-" + toString(kind) + (delta ? ".delta.z" : ".json.z");
}

std::optional<HistoryFile> HistoryFile::parse(const fs::path& url) {
    std::string rest = url.filename().string();
    bool delta = false;
    if (endsWith(rest, ".json.z")) {
        rest.resize(rest.size() - 7);
    } else if (endsWith(rest, ".delta.z")) {
        rest.resize(rest.size() - 8);
        delta = true;
    } else {
        return std::nullopt;
    }
    // "000002-ciclo.delta.z" arrives here as "000002-ciclo": the dash is at 6, the number is
    // "000002" and the kind "ciclo". Leading dashes are skipped and do not count as the separator.
    const size_t first = rest.find_first_not_of('-');
    if (first == std::string::npos) return std::nullopt;
    const size_t dash = rest.find('-', first);
    if (dash == std::string::npos || dash + 1 == rest.size()) return std::nullopt;
    const auto seq = parseDecimal(rest.substr(first, dash - first));
    const auto kind = historyKindFromString(rest.substr(dash + 1));
    if (!seq || !kind) return std::nullopt;
    return HistoryFile{*seq, *kind, url, delta};
}

std::vector<HistoryFile> HistoryFile::all(const fs::path& folder) {
    std::vector<HistoryFile> files;
    // Checked before the listing, because a directory iterator would follow the link.
    if (file_io::isLink(dir(folder))) return files;
    std::error_code error;
    fs::directory_iterator it(dir(folder), error);
    if (error) return files;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::symlink) continue;
        if (auto file = parse(it->path())) files.push_back(std::move(*file));
    }
    // Sorted by number, not by name: as text "1000000" would come before "999999". HistoryReader
    // counts on this order, since it looks for a delta's base in the entry just before it.
    std::stable_sort(files.begin(), files.end(),
                     [](const HistoryFile& a, const HistoryFile& b) { return a.seq < b.seq; });
    return files;
}

void HistoryFile::setAsideLinks(const fs::path& folder) {
    if (file_io::isLink(currentURL(folder))) file_io::setAsideLink(currentURL(folder));
    if (file_io::isLink(dir(folder))) {
        file_io::setAsideLink(dir(folder));
        return;
    }
    // Links are gathered first and set aside after the walk, so that the folder does not change
    // while it is being listed.
    std::vector<fs::path> links;
    std::error_code error;
    fs::directory_iterator it(dir(folder), error);
    if (error) return;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::symlink && parse(it->path()))
            links.push_back(it->path());
    }
    for (const fs::path& link : links) file_io::setAsideLink(link);
}

std::string HistoryFile::unzipped(const fs::path& url, size_t limit) {
    return HistoryCodec::unzip(zippedBytes(url, limit), limit);
}

std::string_view HistoryFile::unzipped(const fs::path& url, size_t limit, HistoryCodec::Room& room) {
    return HistoryCodec::unzip(zippedBytes(url, limit), limit, room);
}

HistoryRecord HistoryFile::readCurrent(const fs::path& folder) {
    return HistoryCodec::decode(unzipped(currentURL(folder)));
}

}  // namespace verdany
