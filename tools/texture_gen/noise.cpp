/*
 * Hashes whole-number grid points and blends between them, then sums octaves of the result.
 * Indices are wrapped before hashing, so opposite edges of a tile read the same values.
 */
#include "texture_gen/noise.h"

#include <cmath>

#include "render/hash01.h"

namespace verdany::texgen {

double lattice(int64_t x, int64_t y, int64_t seed) {
    return hash01(x * 73856093 + seed * 19349663, y);
}

double periodicNoise(double x, double y, int px, int py, int64_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const double tx = x - fx;
    const double ty = y - fy;
    // The remainder of a negative is negative, hence the added period: -1 over 4 gives 3.
    auto wrap = [](int64_t v, int period) { return ((v % period) + period) % period; };
    const int64_t x0 = wrap(static_cast<int64_t>(fx), px);
    const int64_t y0 = wrap(static_cast<int64_t>(fy), py);
    // The last column blends into column 0: x = 3.5 with px = 4 mixes columns 3 and 0.
    const int64_t x1 = wrap(x0 + 1, px);
    const int64_t y1 = wrap(y0 + 1, py);
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const double a = lattice(x0, y0, seed) + (lattice(x1, y0, seed) - lattice(x0, y0, seed)) * sx;
    const double b = lattice(x0, y1, seed) + (lattice(x1, y1, seed) - lattice(x0, y1, seed)) * sx;
    return a + (b - a) * sy;
}

double fbm(double x, double y, int px, int py, int octaves, double gain, int64_t seed) {
    double sum = 0;
    double weight = 1;
    double total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * periodicNoise(x, y, px, py, seed + 101 * o);
        total += weight;
        weight *= gain;
        x *= 2;
        y *= 2;
        // The periods double with the coordinates, so every octave still tiles over the same span.
        px *= 2;
        py *= 2;
    }
    return sum / total;
}

}  // namespace verdany::texgen
