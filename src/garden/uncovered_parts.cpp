/*
 * Splits a picture into what an earlier one still covers and what must be drawn, and copies the
 * covered pixels across. Both functions clip to the target first, so a placement partly or wholly
 * outside it is allowed.
 */
#include "garden/uncovered_parts.h"

#include <algorithm>
#include <cstring>

#include <QImage>

namespace verdany {

std::vector<QRect> uncoveredParts(QSize size, QRect kept) {
    const QRect whole({0, 0}, size);
    if (whole.isEmpty()) return {};
    const QRect k = kept.intersected(whole);
    if (k.isEmpty()) return {whole};
    std::vector<QRect> parts;
    if (k.top() > 0) parts.emplace_back(0, 0, size.width(), k.top());
    // QRect's bottom is the last row inside: in 10 rows with 2 to 6 kept, this band starts at 7
    // and has 9 - 6 = 3 rows.
    if (k.bottom() < whole.bottom())
        parts.emplace_back(0, k.bottom() + 1, size.width(), whole.bottom() - k.bottom());
    if (k.left() > 0) parts.emplace_back(0, k.top(), k.left(), k.height());
    if (k.right() < whole.right())
        parts.emplace_back(k.right() + 1, k.top(), whole.right() - k.right(), k.height());
    return parts;
}

void copyPixels(const QImage& from, QImage& into, QPoint at) {
    const QRect placed = QRect(at, from.size()).intersected(into.rect());
    if (placed.isEmpty()) return;
    const auto rowBytes = static_cast<size_t>(placed.width()) * 4;
    for (int y = placed.top(); y <= placed.bottom(); ++y) {
        // With at.x() = -3 the copy starts at source column 3.
        const uchar* source =
            from.constScanLine(y - at.y()) + static_cast<size_t>(placed.left() - at.x()) * 4;
        std::memcpy(into.scanLine(y) + static_cast<size_t>(placed.left()) * 4, source, rowBytes);
    }
}

}  // namespace verdany
