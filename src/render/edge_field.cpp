/*
 * Computes a depth between 0 and 1 for each pixel of a leaf picture. Sprays get a plain horizontal
 * ramp; other leaves get a distance from the mask's margin, found in two sweeps and divided by its
 * largest value.
 */
#include "render/edge_field.h"

#include <algorithm>

#include "platform/grey_mask.h"

namespace verdany {

EdgeField edgeField(const Sprite& sprite, bool spray) {
    EdgeField field;
    field.w = sprite.mask.width();
    field.h = sprite.mask.height();
    const int w = field.w;
    const int h = field.h;
    field.d.assign(static_cast<size_t>(w) * h, 0.f);
    if (w <= 0 || h <= 0) return field;
    if (spray) {
        // The end lies at least one pixel right of the base, which keeps the divisor positive.
        // From base 10 to tip 110, x = 60 gives 0.5.
        const double e = std::max(sprite.base.x + 1, sprite.tip.x);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                field.d[static_cast<size_t>(y) * w + x] =
                    float(1 - std::clamp((x - sprite.base.x) / (e - sprite.base.x), 0.0, 1.0));
        return field;
    }
    const std::vector<uint8_t> grey = greyBitmap(sprite.mask, w, h);
    std::vector<float>& d = field.d;
    auto at = [&](int x, int y) -> float {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.f;
        return d[static_cast<size_t>(y) * w + x];
    };
    for (size_t i = 0; i < d.size(); ++i) d[i] = grey[i] > 128 ? 1e6f : 0.f;
    // A straight step costs 3 and a diagonal one 4, close to 1 : √2. This sweep carries distances
    // from above and the left; the next needs its results and adds the other directions.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float& v = d[static_cast<size_t>(y) * w + x];
            if (v <= 0) continue;
            v = std::min({v, at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4, at(x + 1, y - 1) + 4});
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            float& v = d[static_cast<size_t>(y) * w + x];
            if (v <= 0) continue;
            v = std::min({v, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4, at(x - 1, y + 1) + 4});
        }
    float largest = *std::max_element(d.begin(), d.end());
    if (largest < 1) largest = 1;
    for (float& v : d) v /= largest;
    return field;
}

}  // namespace verdany
