#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace verdany {

// One pace of plant time: the seconds of screen-on time a growth cycle lasts; 0 stops time.
struct Speed {
    std::string label;
    double seconds = 0;

    static constexpr size_t count = 15;
    // Seconds of a cycle at natural speed: one every four hours.
    static constexpr double naturalSeconds = 14400;

    // The fixed table of speeds. Indices are stored in the settings and named by other parts of the
    // application, so entries keep their places even where two share a duration.
    static const std::array<Speed, count>& all();
    // The speed at `index`, the nearest entry for an index outside the table.
    static const Speed& at(int64_t index);
    // Every index sorted by seconds, the stopped speed first, equal seconds in index order.
    static const std::array<int64_t, count>& menuOrder();

    friend bool operator==(const Speed&, const Speed&) = default;
};

struct Turbo {
    // The first speed of one cycle every 3 s.
    static int64_t speedIndex();
    static constexpr int64_t cycles = 20;
    // Wall-clock seconds from one turbo's start before the next is allowed.
    static constexpr double every = 86400;
};

}  // namespace verdany
