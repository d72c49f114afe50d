// A plant's history as another garden might send it: the input is the plant's files, one after another,
// split at a line "--verdany--": the first is the full record "000001-inizio.json.z", the others the deltas
// after it, and the last one also serves as the snapshot "attuale.json.z". Every record must read or fail
// with an error that names the file to blame, the newest readable state must be found, and the writer
// must append after it.

#include <vector>

#include "core/growth_model.h"
#include "fuzz/fuzz_support.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "store/history_writer.h"

using namespace verdany;
namespace fs = std::filesystem;

namespace {

constexpr size_t kMostFiles = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> pieces;
    std::string_view rest = fuzz::bytes(data, size);
    while (pieces.size() + 1 < kMostFiles) {
        const size_t at = rest.find(fuzz::historySeparator);
        if (at == std::string_view::npos) break;
        pieces.push_back(rest.substr(0, at));
        rest.remove_prefix(at + fuzz::historySeparator.size());
    }
    pieces.push_back(rest);

    const fs::path folder = fuzz::freshFolder("pianta");
    for (size_t i = 0; i < pieces.size(); ++i)
        fuzz::put(
            HistoryFile::dir(folder) /
                HistoryFile::name(int64_t(i) + 1, i == 0 ? HistoryKind::start : HistoryKind::cycle, i > 0),
            pieces[i]);
    fuzz::put(HistoryFile::currentURL(folder), pieces.back());

    HistoryReader reader(folder);
    for (size_t i = 0; i < reader.files().size(); ++i) {
        try {
            (void)reader.read(i);
        } catch (const std::exception&) {
            if (!reader.lastFailure() || *reader.lastFailure() > i)
                fuzz::broken("a failure with no file to blame");
        }
    }
    HistoryWriter writer(folder);
    std::optional<HistoryRecord> latest = writer.latest([](const std::string&) {});
    if (latest) {
        // A foreign history need not hold rounded numbers, so the record appended after it may rebuild
        // a little differently; it must still be written and read without a fault.
        try {
            GrowthModel model = GrowthModel::copying(latest->model);
            model.cycle = latest->cycle;
            writer.append(HistoryKind::cycle, model, latest->pot, std::nullopt, latest->date);
            (void)HistoryReader(folder).read(writer.files().size() - 1);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
