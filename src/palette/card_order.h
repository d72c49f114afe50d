#pragma once

#include <cstdint>
#include <vector>

namespace verdany {

// Reordering plants by dragging their cards up and down the palette's column, rows 97 points apart.
namespace CardOrder {

// The dragged card's top y, kept inside the column.
double clampedTop(double y, int64_t cards);
// The row a top y falls in: the nearest row (halves away from zero), inside the column.
int64_t slot(double y, int64_t cards);
// The column order while card `dragged` hangs at `top`: the other cards keep their order and the dragged
// one goes into the row of its top y. The result lists card indexes by row.
std::vector<int64_t> dragOrder(int64_t dragged, double top, int64_t cards);

// What a drop asks of the plant order: `steps` moves of one place each, toward the front when `by` is
// +1 (the card moved up the column) and toward the back when it is −1. No steps for a card put back
// into its own row.
struct Reorder {
    int64_t by = 0;
    int64_t steps = 0;
    friend bool operator==(const Reorder&, const Reorder&) = default;
};
Reorder reorder(int64_t from, int64_t to);

}  // namespace CardOrder

}  // namespace verdany
