#pragma once

#include <optional>

#include <QImage>
#include <QRect>

namespace verdany {

// The wordmark signed into the corner of films and previews, kept as an SVG text of our own whose
// lettering and leaf colours are filled in for a light or a dark backdrop.
namespace VerdanyLogo {

// The wordmark exactly `width` pixels wide, as tall as its proportions ask, light for a dark backdrop;
// rasterised at three times the width and reduced for clean edges. None when it cannot be made.
std::optional<QImage> image(int width, bool dark);

// The smallest rectangle of `image` holding every pixel whose alpha is at least 9 of 255; none when
// there is no such pixel.
std::optional<QRect> alphaBounds(const QImage& image);

// The SVG text with its two placeholders, "INK" for the lettering and "LEAF" for the leaf.
const char* svgText();

}  // namespace VerdanyLogo

}  // namespace verdany
