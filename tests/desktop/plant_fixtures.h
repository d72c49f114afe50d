#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "store/history_file.h"

namespace verdany {

// The tests' way in to what a plant shows, to stand it where a case needs it without going through
// the plant windows that own it.
struct PlantShownSeam {
    static PlantShown& of(Plant& plant) { return plant.shown_; }
};

}  // namespace verdany

namespace verdany::test {

// What the plant shows, for a case to set.
inline PlantShown& shownOf(Plant& plant) {
    return PlantShownSeam::of(plant);
}

inline GrowthModel broadleaf(Point base = {200, 170}) {
    return GrowthModel(Species::latifoglia(), base, 1234, 1.0);
}

// A plant on `folder` (its last component is the plant's id) with a new history recorder.
inline std::shared_ptr<Plant> plantIn(const std::filesystem::path& folder, int64_t number = 1) {
    std::filesystem::create_directories(folder);
    return std::make_shared<Plant>(number, folder.filename().string(), 0.0,
                                   std::make_shared<PlantHistory>(folder), broadleaf(),
                                   LightField({400, 300}, 8), nullptr);
}

inline size_t historyFiles(const std::filesystem::path& folder) {
    return HistoryFile::all(folder).size();
}

}  // namespace verdany::test
