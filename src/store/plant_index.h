#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace verdany {

// The store's index "indice.json": the desktop's plants and empty pots and the next numbers to give.
struct PlantIndex {
    static constexpr int64_t current = 2;

    // An empty pot standing on the desktop.
    struct PotEntry {
        int64_t id = 0;
        std::string kind;  // the pot kind's id in the catalogue
        double x = 0;
        double y = 0;

        friend bool operator==(const PotEntry&, const PotEntry&) = default;
    };

    int64_t version = current;
    std::vector<std::string> desktop;  // plant ids in the application's order
    std::optional<std::string> selected;
    int64_t nextNumber = 1;
    std::vector<PotEntry> pots;
    int64_t nextPotID = 1;

    // Plain JSON with the keys in table order; absent optionals are left out. Throws on text that is
    // not UTF-8.
    std::string encode() const;
    // Throws `DecodingError` on a missing required key or a wrong type.
    static PlantIndex decode(const nlohmann::json& json);

    friend bool operator==(const PlantIndex&, const PlantIndex&) = default;
};

}  // namespace verdany
