#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

// The geometry of the gardening palette, in points. The tool bar and the palette frame are given with
// y up (the bar's own coordinates, and the desktop's); the card column is flipped, origin at its top left.
namespace PaletteLayout {

// Rows of the card column: a card of 89 and a gap of 8.
inline constexpr double cardWidth = 200;
inline constexpr double cardHeight = 89;
inline constexpr double rowPitch = 97;
inline constexpr double barWidth = 64;
// How far a saved corner may lie outside the visible frame and still be used.
inline constexpr double savedSlack = 40;

// The tool bar: its height and, top to bottom, each button's and each separator's frame.
struct Bar {
    double height = 0;
    std::vector<Rect> buttons;
    std::vector<Rect> separators;
};
// Buttons of 44 × 40, 4 apart inside a group, groups 13 apart with a separator line, a margin of 10.
Bar bar(std::span<const int64_t> groupSizes);

// Where everything goes for `cards` card views.
struct Placement {
    std::vector<Rect> cards;  // in the flipped column
    Rect column;              // in the flipped scroll view
    Rect scroll;              // in the palette, y up
    Rect bar;                 // in the palette, y up
    Rect frame;               // the palette window, in desktop points
};
// `corner` is the palette's top-left corner; only the right edge is held inside `visible`.
Placement place(int64_t cards, double barHeight, Point corner, const Rect& visible);

// The column's scroll offset (top of the visible part) that shows card `index` with 8 points above and
// below, moving as little as possible from `offset`, inside the column's range.
double scrollToCard(int64_t index, double offset, double visibleHeight, double columnHeight);

// The saved corner's text "{x, y}", and the corner read back when it lies inside `visible` enlarged by
// 40 points on every side; none for a missing, unreadable or far-away corner.
std::string pointText(Point p);
std::optional<Point> savedTopLeft(const std::optional<std::string>& text, const Rect& visible);
// 24 points in from the top-right corner of the visible frame.
Point defaultTopLeft(double width, const Rect& visible);

}  // namespace PaletteLayout

}  // namespace verdany
