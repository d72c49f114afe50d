/*
 * Serves a fixed table of paces by index, with an order for menus and the index the turbo uses.
 * Both of these are worked out from the table once, on first use, so they follow a change to its
 * entries.
 */
#include "desktop/speed.h"

#include <algorithm>
#include <numeric>

namespace verdany {

const std::array<Speed, Speed::count>& Speed::all() {
    static const std::array<Speed, count> table{{
        {"Tempo fermo", 0},
        {"1 ciclo ogni 10 s", 10},
        {"1 ciclo ogni 20 s", 20},
        {"1 ciclo al minuto", 60},
        {"1 ciclo ogni 10 minuti", 600},
        {"1 ciclo all'ora", 3600},
        {"Naturale: 1 ciclo ogni 4 ore", 14400},
        {"1 ciclo al secondo", 1},
        {"1 ciclo ogni 5 s", 5},
        {"2×: 1 ciclo ogni 2 ore", 7200},
        {"4×: 1 ciclo all'ora", 3600},
        {"8×: 1 ciclo ogni 30 minuti", 1800},
        {"1 ciclo ogni 2 s", 2},
        {"1 ciclo ogni 3 s", 3},
        {"1 ciclo ogni 4 s", 4},
    }};
    return table;
}

const Speed& Speed::at(int64_t index) {
    // An index of -1 gives entry 0, the stopped time, and 99 gives entry 14, one cycle every 4 s.
    return all()[static_cast<size_t>(std::clamp<int64_t>(index, 0, int64_t{count} - 1))];
}

const std::array<int64_t, Speed::count>& Speed::menuOrder() {
    static const std::array<int64_t, count> order = [] {
        std::array<int64_t, count> indices;
        std::iota(indices.begin(), indices.end(), 0);
        // Stability keeps the two 3600 s entries as 5, then 10. The order begins 0, 7, 12, 13, 14,
        // 8, 1.
        std::stable_sort(indices.begin(), indices.end(),
                         [](int64_t a, int64_t b) { return all()[a].seconds < all()[b].seconds; });
        return indices;
    }();
    return order;
}

int64_t Turbo::speedIndex() {
    static const int64_t index = [] {
        const auto& table = Speed::all();
        auto it = std::find_if(table.begin(), table.end(), [](const Speed& s) { return s.seconds == 3; });
        // The position is 13 in the present table.
        return static_cast<int64_t>(it - table.begin());
    }();
    return index;
}

}  // namespace verdany
