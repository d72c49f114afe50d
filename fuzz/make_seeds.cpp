// Writes the fuzz targets' first inputs, each made by the program's own writers: models of every
// species as they grow, the deltas and history files of those runs, the store's index and plant states,
// and a settings file. Usage: verdany_fuzz_seeds <folder>; one subfolder per target.

#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "fuzz/fuzz_support.h"
#include "platform/settings.h"
#include "store/file_io.h"
#include "store/history_delta.h"
#include "store/history_file.h"
#include "store/history_writer.h"
#include "store/plant_store.h"

using namespace verdany;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string fileBytes(const fs::path& url) {
    return file_io::readFile(url, size_t(1) << 30).bytes;
}

// Each species grown from two seeds: the model at a few ages, and the history a writer keeps of it.
// Young plants: every input is grown ten days more, and small ones let the fuzzer try many.
void growthSeeds(const fs::path& out, const fs::path& work) {
    const int64_t marks[] = {0, 1, 2, 4, 8};
    // Larger models cost the fuzzer more than they teach it.
    constexpr size_t kLargestModel = 100 * 1024;
    constexpr size_t kLargestDelta = 40 * 1024;
    for (const Species& species : Species::presets()) {
        for (uint64_t seed : {uint64_t{7}, uint64_t{2024}}) {
            const std::string name = species.id + "-" + std::to_string(seed);
            GrowthModel model(species, {600, 40}, seed, 1);
            LightField light({1200, 900}, 8);
            const fs::path folder = work / name;
            HistoryWriter writer(folder);
            json previous;
            int64_t day = 0;
            for (int64_t mark : marks) {
                for (; day < mark; ++day) {
                    model.step(light);
                    const std::string text = model.encode().dump();
                    writer.append(day == 0 ? HistoryKind::start : HistoryKind::cycle, model, "medio",
                                  std::nullopt, 700000000.0 + double(day));
                    json tree = HistoryDelta::rounded(json::parse(text));
                    if (!previous.is_null())
                        if (auto delta = HistoryDelta::diff(previous, tree))
                            if (const std::string pair = json::array({previous, *delta}).dump();
                                day % 2 == 0 && pair.size() <= kLargestDelta)
                                fuzz::put(out / "delta_apply" / (name + "-" + std::to_string(day)), pair);
                    previous = std::move(tree);
                }
                const std::string stored = model.encode().dump();
                if (stored.size() <= kLargestModel)
                    fuzz::put(out / "model_growth" / (name + "-" + std::to_string(mark) + ".json"), stored);
            }
            // The first full record and the deltas after it, as one input.
            std::string history;
            const std::vector<HistoryFile> files = HistoryFile::all(folder);
            for (size_t i = 0; i < files.size() && i < 5; ++i) {
                if (i > 0) history += fuzz::historySeparator;
                history += fileBytes(files[i].url);
            }
            fuzz::put(out / "history_record" / name, history);
            fuzz::put(out / "history_record" / (name + "-attuale"),
                      fileBytes(HistoryFile::currentURL(folder)));
        }
    }
}

void storeSeeds(const fs::path& out, const fs::path& work) {
    const PlantStore store(work / "store");
    fs::create_directories(store.dir);
    PlantIndex empty;
    PlantIndex full;
    full.desktop = {"abcdefghjk", "mnpqrstuvw"};
    full.selected = "mnpqrstuvw";
    full.nextNumber = 7;
    full.pots = {{1, "medio", 412.5, 88}, {2, "grande-terracotta", -20.25, 1e3}};
    full.nextPotID = 3;
    int n = 0;
    for (const PlantIndex& index : {empty, full}) {
        store.writeIndex(index);
        fuzz::put(out / "plant_index" / ("indice-" + std::to_string(n++) + ".json"),
                  fileBytes(store.indexURL()));
    }
    PlantState plain;
    plain.id = "abc";
    plain.number = 1;
    plain.species = "latifoglia";
    plain.cycle = 40;
    plain.pot = "medio";
    plain.onDesktop = true;
    plain.created = 700000000.5;
    PlantState aside = plain;
    aside.name = "Rosa";
    aside.days = 81;
    aside.potless = true;
    aside.onDesktop = false;
    aside.asideSince = 700086400.25;
    aside.gift = true;
    store.createFolder("abc");
    n = 0;
    for (const PlantState& state : {plain, aside}) {
        store.writeState(state);
        fuzz::put(out / "plant_state" / ("pianta-" + std::to_string(n++) + ".json"),
                  fileBytes(*store.stateURL("abc")));
    }
}

void settingsSeeds(const fs::path& out, const fs::path& work) {
    const fs::path file = work / "impostazioni.json";
    {
        Settings settings(file);
        settings.setObject("speed", int64_t{3});
        settings.setObject("plantSize", 1.25);
        settings.setObject("luceIconeFinder", false);
        settings.setObject("lingua", std::string("en"));
        settings.setObject("AppleLanguages", std::vector<std::string>{"en"});
        const std::string choice = R"({"format":"hevc","days":30,"music":true})";
        settings.setObject("timeLapse", DefaultsData(choice.begin(), choice.end()));
    }
    fuzz::put(out / "settings" / "impostazioni.json", fileBytes(file));
    // Values no control offers, which a hand or another program may leave: the largest and smallest
    // numbers, numbers past a double, values of other kinds and a huge text.
    const char* const hostile[] = {
        R"({"plantSize": 1e12, "speed": 9223372036854775807, "cicloResiduo": 1e308, "maxFps": 1e308})",
        R"({"plantSize": 1e-300, "speed": -9223372036854775808, "quota": -1e308, "slowSteps": -1e308})",
        R"({"plantSize": 1e999, "cicloResiduo": -1e999})",
        R"({"lastRunning": 18446744073709551615, "turboRitorno": 2.5, "turboCicli": -1, "iconLight": 1e308})",
        R"({"plantSize": "2", "speed": [7], "retina": 2, "luceIconeFinder": "no", "maxFps": true})",
        R"({"timeLapse": {"data": "e30="}, "AppleLanguages": "en", "lingua": 3, "sun": null})",
        R"({"foreignShade": 5e-324, "foreignSpace": -0.0, "severitaVera": 1e308, "slowSteps": 13})",
    };
    int n = 0;
    for (const char* text : hostile)
        fuzz::put(out / "settings" / ("ostile-" + std::to_string(++n) + ".json"), text);
    fuzz::put(out / "settings" / "testo-enorme.json", "{\"sun\": \"" + std::string(100000, 'x') + "\"}");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    setLogSink([](const std::string&) {});
    const fs::path out = argv[1];
    const fs::path work = out / ".work";
    std::error_code ignored;
    fs::remove_all(work, ignored);
    growthSeeds(out, work);
    storeSeeds(out, work);
    settingsSeeds(out, work);
    fs::remove_all(work, ignored);
    return 0;
}
