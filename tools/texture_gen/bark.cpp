/*
 * Computes a square bark picture pixel by pixel from seeded noise. A first pass fills two arrays,
 * the relief and a separate grain; a second reads both to shade and colour the pixels. The passes
 * cannot be merged, because shading a pixel needs the heights of its neighbours on both sides,
 * including those across the picture's edge.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "texture_gen/noise.h"
#include "texture_gen/pictures.h"

namespace verdany::texgen {

namespace {

// Folds noise so that its middle becomes a crest: 0.5 gives 1, 0.25 gives 0.5, and 0 or 1 gives 0.
// Input must stay within 0 to 1, since a negative result raised to a fractional power is NaN.
double ridge(double n) {
    return 1 - std::fabs(2 * n - 1);
}

}  // namespace

QImage paintBark(const BarkStyle& s, int side) {
    // A height field first: ridges between fissures that wander along the trunk, cut into plates, with a
    // fine grain; then light from the upper left over that relief, and the bark's colours by height.
    std::vector<double> height(static_cast<size_t>(side) * side);
    std::vector<double> grain(height.size());
    for (int y = 0; y < side; ++y) {
        const double v = static_cast<double>(y) / side;
        for (int x = 0; x < side; ++x) {
            const double u = static_cast<double>(x) / side;
            const double warp = fbm(u * 4, v * 4, 4, 4, 3, 0.5, s.seed + 1) - 0.5;
            const double across = (u + 0.18 * warp) * s.fissures;
            const double crack = fbm(across, v * s.rows, s.fissures, s.rows, 3, 0.45, s.seed + 2);
            // A higher exponent narrows the fissure: a ridge of 0.8 becomes 0.68 at 1.7 but 0.26
            // at 6.
            double fissure = std::pow(ridge(crack), s.sharp);
            if (s.plates > 0) {
                const double cross = fbm(u * s.fissures * 0.7, v * s.rows * 4, int(s.fissures * 0.7 + 0.5),
                                         s.rows * 4, 2, 0.5, s.seed + 3);
                fissure = std::max(fissure, s.plates * std::pow(ridge(cross), s.sharp * 2.5));
            }
            const double fine = fbm(u * 64, v * 24, 64, 24, 3, 0.55, s.seed + 4);
            double h = 1 - s.depth * fissure + 0.25 * (fine - 0.5);
            if (s.lenticels > 0) {
                // The cells are four times as wide as tall, so the raised spots lie across the
                // trunk.
                const double spot = periodicNoise(u * 40, v * 160, 40, 160, s.seed + 5);
                if (spot > 1 - 0.08 * s.lenticels) h += 0.35;
            }
            height[static_cast<size_t>(y) * side + x] = h;
            grain[static_cast<size_t>(y) * side + x] = fbm(u * 16, v * 8, 16, 8, 4, 0.6, s.seed + 6);
        }
    }
    QImage out(side, side, QImage::Format_RGBX8888);
    // Adding the side before the remainder keeps x - 1 valid at the left edge, where -1 becomes
    // the last column.
    auto at = [&](int x, int y) {
        return height[static_cast<size_t>((y + side) % side) * side + (x + side) % side];
    };
    for (int y = 0; y < side; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const double h = at(x, y);
            const double dx = at(x + 1, y) - at(x - 1, y);
            const double dy = at(x, y + 1) - at(x, y - 1);
            const double light = std::clamp(1 + 1.6 * (-dx * 0.6 - dy * 0.8), 0.55, 1.35);
            const double g = grain[static_cast<size_t>(y) * side + x];
            // Brings the relief to 0 at the fissure floor and 1 at the surface; the depth must not
            // be 0. At a depth of 0.85, a height of 0.15 gives 0.
            const double t = std::clamp((h - (1 - s.depth)) / s.depth, 0.0, 1.0);
            for (int c = 0; c < 3; ++c) {
                const double body =
                    s.mid[c] + (s.light[c] - s.mid[c]) * std::clamp((g - 0.4) * 2.2, 0.0, 1.0);
                const double v = (s.dark[c] + (body - s.dark[c]) * std::pow(t, 0.8)) * light;
                row[4 * x + c] = static_cast<uchar>(std::clamp(std::lround(v * 255), 0L, 255L));
            }
            row[4 * x + 3] = 255;
        }
    }
    return out;
}

}  // namespace verdany::texgen
