#pragma once

#include <cstdint>
#include <string>

namespace verdany {

// The summary of a plant that cards, menus and panels show. Built on the work queue, installed on the
// main thread; the default value is the empty card of a plant whose first card is not built yet.
struct PlantInfo {
    int64_t cycle = 0;
    std::string speciesID;
    int64_t alive = 0;  // internodes not removed
    int64_t days = 0;
    double water = 0;
    double nutrients = 0;
    double thirst = 0;
    double severity = 0;
    bool automatic = false;
    bool dead = false;
    double coverage = 0;  // share of the desktop under the plant's leaves, 0 to 1
    double crowding = 1;  // 1 = not crowded
    double potFill = 0;   // roots over the pot kind's root capacity
    double potCrack = 0;  // crack progress, 0 to 1
    bool potCracked = false;
    bool potBroken = false;
    bool potless = false;
    double trunk = 0;  // width in points of the first internode while it stands, else 0
    std::string text;  // seven lines of diagnostics

    friend bool operator==(const PlantInfo&, const PlantInfo&) = default;
};

}  // namespace verdany
