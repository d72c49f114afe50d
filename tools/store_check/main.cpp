// Reads a plant store through and reports what is damaged or does not agree, changing nothing: the
// index, every plant's state, snapshot and history file, and whether a cut in a snapshot has its records
// in the history. For the kill runs, after each stop.
//   verdany_store_check <store folder>
// Prints a line per plant and a closing "piante N, leggibili N, file rovinati N, tagli senza storia N";
// exits 1 when anything is damaged or does not agree.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "store/file_io.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "store/json_text.h"
#include "store/plant_index.h"
#include "store/plant_store.h"

namespace {

using namespace verdany;
namespace fs = std::filesystem;

int64_t alive(const GrowthModel& model) {
    return std::count_if(model.nodes.begin(), model.nodes.end(), [](const Node& n) { return !n.removed; });
}

struct Totals {
    int64_t plants = 0;
    int64_t readable = 0;
    int64_t damaged = 0;
    int64_t cutsWithoutHistory = 0;
};

void damaged(Totals& totals, const std::string& what, const std::string& why) {
    std::printf("  rovinato: %s (%s)\n", what.c_str(), why.c_str());
    ++totals.damaged;
}

void checkPlant(const PlantStore& store, const std::string& id, Totals& totals) {
    const fs::path folder = *store.folder(id);
    ++totals.plants;
    const PlantStore::StateFile state = store.readStateFile(id);
    if (state.kind == PlantStore::StateFile::Kind::damaged)
        damaged(totals, id + "/pianta.json", "non leggibile");

    std::optional<HistoryRecord> snapshot;
    if (file_io::exists(HistoryFile::currentURL(folder))) {
        try {
            snapshot = HistoryFile::readCurrent(folder);
        } catch (const std::exception& error) {
            damaged(totals, id + "/attuale.json.z", error.what());
        }
    }
    const std::vector<HistoryFile> files = HistoryFile::all(folder);
    HistoryReader reader(files);
    std::optional<HistoryRecord> newest;
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            HistoryRecord record = reader.read(i);
            if (files[i].kind != HistoryKind::saved) newest = std::move(record);
        } catch (const std::exception& error) {
            damaged(totals, id + "/storia/" + files[i].fileName(), error.what());
        }
    }
    if (snapshot || newest) ++totals.readable;
    // Within a cycle, cuts are the only edits that take internodes away, and each writes a "dopo"
    // record: a snapshot with fewer internodes than the newest record of its own cycle, which is no
    // "dopo", holds a cut the history lacks. Growth merges runs of internodes too, so a snapshot saved
    // by a later cycle whose record was not yet written says nothing about cuts.
    if (snapshot && newest && snapshot->cycle == newest->cycle &&
        alive(snapshot->model) < alive(newest->model) && newest->historyKind() != HistoryKind::afterCut) {
        std::printf("  taglio senza storia: %s (attuale %lld nodi, %s %lld nodi)\n", id.c_str(),
                    static_cast<long long>(alive(snapshot->model)), newest->kind.c_str(),
                    static_cast<long long>(alive(newest->model)));
        ++totals.cutsWithoutHistory;
    }
    std::printf("%s: stato %s, attuale %s, %zu file di storia\n", id.c_str(),
                state.kind == PlantStore::StateFile::Kind::ok ? "ok" : "mancante o rovinato",
                snapshot ? ("ciclo " + std::to_string(snapshot->cycle)).c_str() : "mancante", files.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <store folder>\n", argv[0]);
        return 2;
    }
    const PlantStore store(argv[1]);
    Totals totals;
    // The index is read without the store's repairs, which would move a damaged one aside.
    const file_io::ReadResult index = file_io::readFile(store.indexURL(), 16 << 20);
    if (index.ok()) {
        try {
            PlantIndex::decode(json_text::parse(index.bytes));
        } catch (const std::exception& error) {
            damaged(totals, "indice.json", error.what());
        }
    } else if (index.status != file_io::ReadResult::Status::missing) {
        damaged(totals, "indice.json", "non leggibile");
    }
    std::error_code error;
    std::vector<std::string> ids;
    for (const auto& entry : fs::directory_iterator(store.dir, error))
        if (PlantStore::isID(entry.path().filename().string()) && entry.is_directory() && !entry.is_symlink())
            ids.push_back(entry.path().filename().string());
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids) checkPlant(store, id, totals);
    std::printf("piante %lld, leggibili %lld, file rovinati %lld, tagli senza storia %lld\n",
                static_cast<long long>(totals.plants), static_cast<long long>(totals.readable),
                static_cast<long long>(totals.damaged), static_cast<long long>(totals.cutsWithoutHistory));
    return totals.damaged > 0 || totals.cutsWithoutHistory > 0 ? 1 : 0;
}
