#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace verdany {

// One plant's stored summary "pianta.json". Dates are seconds since the reference date.
struct PlantState {
    static constexpr int64_t current = 1;

    int64_t version = current;
    std::string id;  // equals the plant's folder name
    int64_t number = 0;
    std::optional<std::string> name;
    std::string species;
    int64_t cycle = 0;
    std::optional<int64_t> days;
    std::string pot;
    std::optional<bool> potless;
    bool onDesktop = true;
    double created = 0;
    std::optional<double> asideSince;
    std::optional<bool> gift;

    // The day shown for a stored plant.
    int64_t day() const { return days.value_or(cycle) / 2; }

    // Plain JSON with the keys in table order; absent optionals are left out. Throws on text that is
    // not UTF-8.
    std::string encode() const;
    // Throws `DecodingError` on a missing required key or a wrong type.
    static PlantState decode(const nlohmann::json& json);

    friend bool operator==(const PlantState&, const PlantState&) = default;
};

}  // namespace verdany
