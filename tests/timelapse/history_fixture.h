#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "store/history_kind.h"
#include "store/history_writer.h"
#include "support/temp_dir.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany::test {

// A plant folder in the store layout whose history is written record by record, as the application
// writes it: full records and deltas, the current snapshot, and "pianta.json".
class PlantFolder {
public:
    explicit PlantFolder(std::string species = "latifoglia")
        : folder_(temp_ / "abcdefghjk"), writer_(folder_) {
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "pianta.json")
            << R"({"id": "abcdefghjk", "number": 3, "species": ")" << species << R"(", "cycle": 0})";
    }

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& temp() const { return temp_.path(); }
    TimeLapsePlant plant() const { return *TimeLapsePlant::read(folder_); }

    // Appends `model` as a record of `kind`; returns its sequence number.
    int64_t append(const GrowthModel& model, HistoryKind kind, const std::string& pot = "medio",
                   std::optional<CutTool> tool = std::nullopt) {
        return writer_.append(kind, model, pot, tool, 7e8).seq;
    }

    // The history file with sequence number `seq`.
    std::filesystem::path file(int64_t seq) const {
        for (const HistoryFile& f : HistoryFile::all(folder_))
            if (f.seq == seq) return f.url;
        return {};
    }

private:
    TempDir temp_;
    std::filesystem::path folder_;
    HistoryWriter writer_;
};

// A young broadleaf in open light, grown one day at a time.
struct GrowingPlant {
    GrowthModel model{Species::latifoglia(), {600, 40}, 2024, 1};
    LightField light{{1200, 900}, 8};

    GrowingPlant() { model.care.automatic = true; }
    void grow(int64_t days) {
        for (int64_t d = 0; d < days; ++d) model.step(light);
    }
};

}  // namespace verdany::test
