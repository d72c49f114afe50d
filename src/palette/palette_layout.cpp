/*
 * Pure geometry for the palette: it computes rectangles, scroll offsets and corner points from
 * counts and sizes, and keeps no state. Bar and window frames count y upwards, so columns of
 * buttons are filled from the top by lowering a cursor. A saved corner passes from text through
 * validation to a point, which can then anchor the placement.
 */
#include "palette/palette_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/c_format.h"

namespace verdany::PaletteLayout {
namespace {

// Accepts a number only if it fills the whole text: "12px" and empty text both give nothing.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

Bar bar(std::span<const int64_t> groupSizes) {
    int64_t buttons = 0;
    for (const int64_t n : groupSizes) buttons += n;
    const auto groups = static_cast<double>(groupSizes.size());
    Bar b;
    // Each button takes 40 plus a gap of 4, less the gap after a group's last one; 13 separates
    // groups and 10 pads each end. Groups of 2 and 3 give 20 + 220 - 8 + 13 = 245.
    b.height = 20 + 44 * static_cast<double>(buttons) - 4 * groups + 13 * std::max(0.0, groups - 1);
    double cursor = b.height - 10;
    for (size_t g = 0; g < groupSizes.size(); ++g) {
        if (g > 0) {
            b.separators.push_back({16, cursor - 6.5 + 2, 32, 1});
            cursor -= 13;
        }
        for (int64_t i = 0; i < groupSizes[g]; ++i) {
            b.buttons.push_back({10, cursor - 40, 44, 40});
            cursor -= 44;
        }
        // Takes back the gap after the last button, matching the 4 per group subtracted from the
        // height.
        cursor += 4;
    }
    return b;
}

Placement place(int64_t cards, double barHeight, Point corner, const Rect& visible) {
    Placement p;
    const auto n = static_cast<double>(std::max<int64_t>(cards, 0));
    const double h = n == 0 ? 0 : cardHeight * n + 8 * (n - 1);
    const double v = std::min(barHeight, h);
    for (int64_t i = 0; i < cards; ++i)
        p.cards.push_back({0, rowPitch * static_cast<double>(i), cardWidth, cardHeight});
    p.column = {0, 0, cardWidth, h};
    p.scroll = {barWidth + 8, barHeight - v, n == 0 ? 0 : cardWidth, v};
    p.bar = {0, 0, barWidth, barHeight};
    const double w = n == 0 ? barWidth : barWidth + 8 + cardWidth;
    // Shifts the window left when cards would push it past the right edge; the left edge is not
    // clamped.
    const double x = std::min(corner.x, visible.maxX() - w);
    p.frame = {x, corner.y - barHeight, w, barHeight};
    return p;
}

double scrollToCard(int64_t index, double offset, double visibleHeight, double columnHeight) {
    const double top = rowPitch * static_cast<double>(index) - 8;
    const double bottom = rowPitch * static_cast<double>(index) + cardHeight + 8;
    double y = offset;
    if (top < y) {
        y = top;
    } else if (bottom > y + visibleHeight) {
        y = bottom - visibleHeight;
    }
    // The inner max keeps the upper bound from falling below zero when the column is shorter than
    // the view, as std::clamp requires.
    return std::clamp(y, 0.0, std::max(0.0, columnHeight - visibleHeight));
}

std::string pointText(Point p) {
    return cFormat("{%g, %g}", p.x, p.y);
}

std::optional<Point> savedTopLeft(const std::optional<std::string>& text, const Rect& visible) {
    if (!text) return std::nullopt;
    std::string s = *text;
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '{' || c == '}' || c == ' '; }),
            s.end());
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::optional<double> x = number(std::string_view(s).substr(0, comma));
    const std::optional<double> y = number(std::string_view(s).substr(comma + 1));
    // from_chars also parses "inf" and "nan", hence the finite check.
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    const bool inside = *x >= visible.minX() - savedSlack && *x <= visible.maxX() + savedSlack &&
                        *y >= visible.minY() - savedSlack && *y <= visible.maxY() + savedSlack;
    if (!inside) return std::nullopt;
    return Point{*x, *y};
}

Point defaultTopLeft(double width, const Rect& visible) {
    return {visible.maxX() - width - 24, visible.maxY() - 24};
}

}  // namespace verdany::PaletteLayout
