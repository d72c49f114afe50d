/*
 * Turns a dragged card's height into a row, and the row into a column order or a count of single
 * moves. The functions keep no state.
 */
#include "palette/card_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "palette/palette_layout.h"

namespace verdany::CardOrder {

double clampedTop(double y, int64_t cards) {
    // An empty column gives 0, which keeps the clamp's bounds in order.
    const double last = PaletteLayout::rowPitch * static_cast<double>(std::max<int64_t>(cards - 1, 0));
    return std::clamp(y, 0.0, last);
}

int64_t slot(double y, int64_t cards) {
    const auto row = static_cast<int64_t>(std::round(y / PaletteLayout::rowPitch));
    return std::clamp<int64_t>(row, 0, std::max<int64_t>(cards - 1, 0));
}

std::vector<int64_t> dragOrder(int64_t dragged, double top, int64_t cards) {
    std::vector<int64_t> order;
    for (int64_t i = 0; i < cards; ++i)
        if (i != dragged) order.push_back(i);
    const int64_t at = slot(clampedTop(top, cards), cards);
    order.insert(order.begin() + std::min<int64_t>(at, static_cast<int64_t>(order.size())), dragged);
    return order;
}

Reorder reorder(int64_t from, int64_t to) {
    if (from == to) return {};
    // From row 3 to row 1: `by` is 1, `steps` is 2.
    return {.by = to < from ? 1 : -1, .steps = std::abs(to - from)};
}

}  // namespace verdany::CardOrder
