#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace verdany {

// The plant a film is made of: its folder in the plant store and what its stored state says of it.
struct TimeLapsePlant {
    std::filesystem::path folder;
    std::string id;
    int64_t number = 0;
    std::optional<std::string> name;  // the name the user gave it
    std::string species;              // species id
    int64_t cycle = 0;                // model cycles of the stored state
    int64_t days = 0;                 // the day counter

    // Memberwise; a state stored without a day counter counts its cycles.
    static TimeLapsePlant make(std::filesystem::path folder, std::string id, int64_t number,
                               std::optional<std::string> name, std::string species, int64_t cycle,
                               std::optional<int64_t> days);

    // The plant whose state "pianta.json" lies in `folder`; nothing when the file is missing, too large
    // or lacks one of "id", "number", "species" and "cycle". Nothing is logged.
    static std::optional<TimeLapsePlant> read(const std::filesystem::path& folder);

    // Every sub-folder of `folder` that reads as a plant, in the natural order of their shown names
    // (numbers by value, letter case aside), equal names in listing order.
    static std::vector<TimeLapsePlant> all(const std::filesystem::path& folder);

    // The user's name, or the built-in species' name (else the species id), a blank and the number.
    std::string displayName() const;
};

}  // namespace verdany
