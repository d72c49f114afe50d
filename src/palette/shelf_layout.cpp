/*
 * Computes the geometry of a shelf panel from plain numbers, without touching a widget. panel
 * combines the column count, the panel width and the height limit, and ShelfPanel applies the
 * result.
 */
#include "palette/shelf_layout.h"

#include <algorithm>

namespace verdany::ShelfLayout {

// Up to two ratings give 168, three give 182.
double cardHeightFor(int64_t ratings) {
    return cardHeight + 14 * static_cast<double>(std::max<int64_t>(0, ratings - 2));
}

int64_t columns(ShelfKind kind) {
    return kind == ShelfKind::species ? 2 : 3;
}

double panelWidth(int64_t columns) {
    return static_cast<double>(columns) * cardWidth + 20 + static_cast<double>(columns - 1) * gap;
}

double maxHeight(std::optional<double> visibleHeight) {
    return visibleHeight ? *visibleHeight - 16 : heightWithoutScreen;
}

Panel panel(ShelfKind kind, int64_t count, std::optional<double> firstCardHeight, double maxHeight) {
    const int64_t cols = columns(kind);
    const double cardH = firstCardHeight.value_or(cardHeight);
    // Division rounded up: 7 cards in 3 columns make 3 rows, and a grid of 3 × 168 + 2 × 8 = 520.
    const int64_t rows = (count + cols - 1) / cols;
    const double gridH = cardH * static_cast<double>(std::max<int64_t>(rows, 1)) +
                         static_cast<double>(std::max<int64_t>(rows - 1, 0)) * gap;
    // The plants shelf's subtitle takes two lines.
    const bool plants = kind == ShelfKind::plants;
    const double top = plants ? 70 : 56;
    // For those 7 plants the whole grid needs 600: a limit of 400 gives 400 and scrolls, while a
    // limit of 200 is raised to 248, one full row.
    const double h = std::min(std::max(maxHeight, top + 10 + cardH), top + 10 + gridH);
    const double w = panelWidth(cols);
    const double s = plants ? 30 : 15;

    Panel p;
    p.size = {w, h};
    p.title = {10, h - 32, w - 20, 20};
    p.subtitle = {40, h - 34 - s, w - 80, s};
    p.empty = {10, cardH / 2 + 2, w - 20, 16};
    p.scroll = {0, 10, w, h - top - 10};
    p.grid = {0, 0, w, gridH};
    for (int64_t i = 0; i < count; ++i)
        p.cards.push_back({10 + static_cast<double>(i % cols) * (cardWidth + gap),
                           (cardH + gap) * static_cast<double>(i / cols)});
    return p;
}

}  // namespace verdany::ShelfLayout
