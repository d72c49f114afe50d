#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

namespace verdany {

// An 8-bit grey image (no alpha) copied from `bytes`, `bytesPerRow` apart, top row first.
QImage greyImage(int width, int height, const uint8_t* bytes, qsizetype bytesPerRow);

// The alpha of `image` drawn at full size into a transparent premultiplied bitmap, as a grey image in
// the same orientation: white where the image is opaque, black where it is transparent.
QImage alphaMask(const QImage& image);

// `image` drawn scaled into an 8-bit grey bitmap of `width` x `height` that starts black; a grey image
// of that size is copied unchanged. Returns the grey values row by row from the top.
std::vector<uint8_t> greyBitmap(const QImage& image, int width, int height);

// `image` clipped by the grey `mask` (scaled to the image's size): a premultiplied image whose alpha is
// the image's alpha times the mask's value.
QImage maskedImage(const QImage& image, const QImage& mask);

}  // namespace verdany
