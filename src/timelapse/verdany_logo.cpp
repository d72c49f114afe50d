/*
 * Makes the wordmark's picture in one pass: colours go into the SVG by text replacement, the
 * result is painted large on a transparent picture, cut to its visible pixels and reduced to the
 * asked width. The cut comes before the reduction, so the width counts lettering and leaf, not the
 * empty margins of the SVG.
 */
#include "timelapse/verdany_logo.h"

#include <cmath>

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

namespace verdany::VerdanyLogo {

namespace {

// The working picture is three times as wide, so this limit means 24576 × 7021 pixels, about 690
// MB at four bytes each.
constexpr int kMaxWidth = 8192;

}  // namespace

const char* svgText() {
    // A leaf leaning over the first letter, and the name in heavy rounded lettering.
    return R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="420" height="120" viewBox="0 0 420 120">
  <g class="foglia" fill="LEAF">
    <path d="M14 96 C10 60 30 22 76 12 C80 50 62 88 14 96 Z"/>
  </g>
  <g class="scritta" fill="INK">
    <text x="70" y="96" font-family="DejaVu Sans" font-weight="bold" font-size="78">Verdany</text>
  </g>
</svg>
)SVG";
}

std::optional<QRect> alphaBounds(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The bounds start inside out, so the first visible pixel sets all four; `maxX` still at -1
    // means none was found.
    int minX = argb.width(), minY = argb.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) < 9) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return std::nullopt;
    // Both corners are inclusive: columns 3 to 7 give a width of 5.
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

std::optional<QImage> image(int width, bool dark) {
    if (width < 1 || width > kMaxWidth) return std::nullopt;
    QByteArray svg(svgText());
    svg.replace("INK", dark ? "#e9e4d8" : "#3b3a33");
    svg.replace("LEAF", dark ? "#9cc092" : "#5d8057");
    QSvgRenderer renderer(svg);
    const QSizeF size = renderer.defaultSize();
    if (!renderer.isValid() || size.width() <= 0) return std::nullopt;
    const int wide = 3 * width;
    // The SVG is 420 × 120, so a width of 100 is drawn at 300 × 85.
    const int high = static_cast<int>(size.height() * wide / size.width());
    if (high < 1) return std::nullopt;
    QImage big(wide, high, QImage::Format_RGBA8888_Premultiplied);
    if (big.isNull()) return std::nullopt;
    big.fill(Qt::transparent);
    {
        // The painter must be gone before `big` is read, hence the inner block.
        QPainter painter(&big);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, wide, high));
    }
    const auto bounds = alphaBounds(big);
    if (!bounds) return std::nullopt;
    const QImage trimmed = big.copy(*bounds);
    // The height follows the trimmed shape: 280 × 70 at a width of 100 becomes 25 tall, and a very
    // flat shape still gets one row.
    const int tall = std::max(
        1, static_cast<int>(std::lround(double(trimmed.height()) * width / double(trimmed.width()))));
    return trimmed.scaled(width, tall, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace verdany::VerdanyLogo
