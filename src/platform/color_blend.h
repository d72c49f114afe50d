#pragma once

#include <cstdint>

namespace verdany {

// One pixel of premultiplied 8-bit RGBA, channels 0 to 255.
struct Pixel8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    friend bool operator==(const Pixel8&, const Pixel8&) = default;
};

// A colour of unpremultiplied components 0 to 1.
struct Rgb01 {
    double r = 0;
    double g = 0;
    double b = 0;
};

// The luminosity of the non-separable blend modes: 0.3 r + 0.59 g + 0.11 b.
double blendLum(Rgb01 c);

// `c` moved to luminosity `l`, its hue and saturation kept, brought back into gamut around `l`.
Rgb01 setLum(Rgb01 c, double l);

// The "color" blend of a premultiplied source over a premultiplied destination: the result takes the
// source's hue and saturation and the destination's luminosity where both are present, and each alone
// where the other is transparent. `coverage` (0 to 1) scales the source, as a clip or a global alpha does.
Pixel8 colorBlend(Pixel8 source, Pixel8 destination, double coverage = 1);

// Source-over of premultiplied pixels, the source scaled by `coverage`.
Pixel8 sourceOver(Pixel8 source, Pixel8 destination, double coverage = 1);

// The destination cleared towards transparent by `coverage` (0 keeps it, 1 clears it).
Pixel8 clearOut(Pixel8 destination, double coverage);

}  // namespace verdany
