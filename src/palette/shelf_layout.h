#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/point.h"
#include "core/rect.h"
#include "palette/shelf_kind.h"

namespace verdany {

// The geometry of a shelf panel and its cards, in points. The panel's parts are given with y up inside
// the panel; the card grid is flipped, origin at its top left.
namespace ShelfLayout {

inline constexpr double cardWidth = 150;
// A card with at most two rating rows; each further row makes it 14 points taller.
inline constexpr double cardHeight = 168;
inline constexpr double gap = 8;
// The panel's height limit when no screen is known.
inline constexpr double heightWithoutScreen = 784;

// The height of a card with `ratings` rating rows.
double cardHeightFor(int64_t ratings);
// Species cards go two to a row, the others three.
int64_t columns(ShelfKind kind);
// The panel's width for `columns` cards in a row: 486 for three, 328 for two.
double panelWidth(int64_t columns);

// Where everything of a shelf panel goes.
struct Panel {
    Size size;
    Rect title;
    Rect subtitle;
    Rect empty;
    Rect scroll;
    Rect grid;                 // the scroll's document, y up from the scroll view's bottom
    std::vector<Point> cards;  // each card's top-left corner in the flipped grid
};
// The panel for `count` cards of `firstCardHeight` (168 without cards), at most `maxHeight` tall unless
// one row of cards needs more: the whole grid when it fits, never less than one row.
Panel panel(ShelfKind kind, int64_t count, std::optional<double> firstCardHeight, double maxHeight);
// The height limit from the visible height of the palette's screen: 16 points less; 784 without one.
double maxHeight(std::optional<double> visibleHeight);

}  // namespace ShelfLayout

}  // namespace verdany
