/*
 * Blurs in two one-dimensional passes, rows into `tmp` and then columns back into `field`, which
 * equals the full two-dimensional Gaussian at far less cost. `field` must hold at least width *
 * height values, stored row by row.
 */
#include "platform/gaussian_blur.h"

#include <cmath>

namespace verdany {

void gaussianBlur(std::vector<float>& field, int width, int height, double sigma) {
    if (sigma <= 0 || width <= 0 || height <= 0) return;
    // Three sigmas hold nearly all the weight: sigma 1.5 gives radius 5 and 11 weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    // Makes the weights sum to 1, so a constant area away from the edges keeps its value.
    for (float& k : kernel) k = float(k / sum);

    std::vector<float> tmp(field.size());
    auto at = [&](int x, int y) { return static_cast<size_t>(y) * width + x; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int xx = x + i;
                if (xx >= 0 && xx < width) v += kernel[i + radius] * field[at(xx, y)];
            }
            tmp[at(x, y)] = v;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < height) v += kernel[i + radius] * tmp[at(x, yy)];
            }
            field[at(x, y)] = v;
        }
}

}  // namespace verdany
