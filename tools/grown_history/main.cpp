// Writes the folder of a plant grown day by day with its whole history, as the application records
// it, for films of a long life: a record a day, waterings now and then beside the automatic care, and
// a few cuts with the shears and the axe, each a "prima" and a "dopo" record.
//   verdany_grown_history <plant folder> <species id> <days> [cut every N days]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "store/history_writer.h"

namespace {

using namespace verdany;

// The indexes of up to `count` branches of middling size, from the youngest end of the node list.
std::vector<int64_t> branches(const GrowthModel& model, size_t count) {
    std::vector<int64_t> found;
    for (int64_t i = std::ssize(model.nodes) - 1; i > 0 && found.size() < count; --i) {
        if (model.nodes[size_t(i)].removed || model.isProtected(i)) continue;
        const size_t size = model.subtree(i).size();
        if (size < 4 || size > 60) continue;
        bool inside = false;
        for (int64_t taken : found)
            for (int64_t j : model.subtree(taken)) inside = inside || j == i;
        if (!inside) found.push_back(i);
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <plant folder> <species id> <days> [cut every N days]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string speciesID = argv[2];
    const int64_t days = std::atoll(argv[3]);
    const int64_t cutEvery = argc > 4 ? std::atoll(argv[4]) : 75;
    const std::optional<Species> species = Species::preset(speciesID);
    if (!species || days <= 0 || cutEvery <= 0) {
        std::fprintf(stderr, "unknown species or bad numbers\n");
        return 2;
    }
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "pianta.json")
        << R"({"id": ")" << folder.filename().string() << R"(", "number": 1, "species": ")" << speciesID
        << R"(", "cycle": 0})";
    HistoryWriter writer(folder);
    GrowthModel model(*species, {700, 40}, 2024, 1);
    model.care.automatic = true;
    LightField light({1920, 1080}, 8);
    double date = 7e8;
    const std::string pot = "grande";
    writer.append(HistoryKind::start, model, pot, std::nullopt, date);
    int64_t cuts = 0;
    for (int64_t day = 1; day <= days; ++day) {
        // A day of the user's is two growth cycles.
        model.step(light);
        model.step(light);
        date += 86400;
        if (day % 23 == 0) {
            model.care.water = 1;
            model.events.push_back({.cycle = model.cycle, .kind = EventKind::water()});
        }
        writer.append(HistoryKind::cycle, model, pot, std::nullopt, date);
        if (day % cutEvery != 0) continue;
        const bool axe = (day / cutEvery) % 2 == 0;
        const std::vector<int64_t> targets = branches(model, axe ? 3 : 1);
        if (targets.empty()) continue;
        writer.append(HistoryKind::beforeCut, model, pot, std::nullopt, date + 1);
        for (int64_t target : targets) cuts += model.cut(target, 0.5) > 0;
        writer.append(HistoryKind::afterCut, model, pot, axe ? CutTool::axe : CutTool::shears, date + 2);
    }
    std::fprintf(stderr, "%s: %lld days, %lld cuts, %lld internodes\n", folder.c_str(), (long long)days,
                 (long long)cuts, (long long)model.nodes.size());
    return 0;
}
