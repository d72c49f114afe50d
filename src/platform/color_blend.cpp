/*
 * Blends premultiplied 8-bit pixels in doubles and rounds to bytes once, at the end. `colorBlend`
 * divides the alpha out of both pixels, gives the source colour the destination's luminosity
 * through `setLum` and `clipColor`, and weighs the result by both alphas. `sourceOver` and
 * `clearOut` need no such division and scale the premultiplied channels directly.
 */
#include "platform/color_blend.h"

#include <algorithm>
#include <cmath>

namespace verdany {

namespace {

uint8_t toByte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

Rgb01 clipColor(Rgb01 c) {
    const double l = blendLum(c);
    const double n = std::min({c.r, c.g, c.b});
    const double x = std::max({c.r, c.g, c.b});
    auto pull = [&](double v) {
        // Scaling all three channels towards `l` by one factor keeps the luminosity. Blue (0, 0,
        // 1) moved to 0.5 arrives as (0.39, 0.39, 1.39) and leaves as about (0.44, 0.44, 1), still
        // of luminosity 0.5.
        if (n < 0 && l - n > 0) v = l + (v - l) * l / (l - n);
        if (x > 1 && x - l > 0) v = l + (v - l) * (1 - l) / (x - l);
        return v;
    };
    return {pull(c.r), pull(c.g), pull(c.b)};
}

}  // namespace

double blendLum(Rgb01 c) {
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

Rgb01 setLum(Rgb01 c, double l) {
    const double d = l - blendLum(c);
    return clipColor({c.r + d, c.g + d, c.b + d});
}

Pixel8 colorBlend(Pixel8 source, Pixel8 destination, double coverage) {
    const double sa = source.a / 255.0 * coverage;
    const double da = destination.a / 255.0;
    const double k = coverage / 255.0;
    const double s[3] = {source.r * k, source.g * k, source.b * k};
    const double d[3] = {destination.r / 255.0, destination.g / 255.0, destination.b / 255.0};
    // Leaving here also keeps the division by `sa` below away from zero.
    if (sa <= 0) return destination;
    Rgb01 blended{};
    // Over a transparent destination `blended` stays black, but its weight `sa * da` is 0, so the
    // source comes through alone.
    if (da > 0) {
        const Rgb01 cs{s[0] / sa, s[1] / sa, s[2] / sa};
        const Rgb01 cb{d[0] / da, d[1] / da, d[2] / da};
        blended = setLum(cs, blendLum(cb));
    }
    const double b[3] = {blended.r, blended.g, blended.b};
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = (1 - da) * s[i] + (1 - sa) * d[i] + sa * da * b[i];
    const double a = sa + da - sa * da;
    return {toByte(out[0]), toByte(out[1]), toByte(out[2]), toByte(a)};
}

Pixel8 sourceOver(Pixel8 source, Pixel8 destination, double coverage) {
    const double keep = 1 - source.a / 255.0 * coverage;
    auto channel = [&](uint8_t s, uint8_t d) { return toByte((s * coverage + d * keep) / 255.0); };
    return {channel(source.r, destination.r), channel(source.g, destination.g),
            channel(source.b, destination.b), channel(source.a, destination.a)};
}

Pixel8 clearOut(Pixel8 destination, double coverage) {
    const double keep = 1 - std::clamp(coverage, 0.0, 1.0);
    auto channel = [&](uint8_t d) { return toByte(d * keep / 255.0); };
    return {channel(destination.r), channel(destination.g), channel(destination.b), channel(destination.a)};
}

}  // namespace verdany
