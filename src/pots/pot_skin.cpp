/*
 * Maps skin coordinates to texels and reads colour or coverage there. `make` sizes the layer and
 * sets the grid that both readers share: columns run from the seam at -C/2, rows downwards from
 * the top. Columns go through `wrap`, so s may run past the seam, while rows stop at the edges.
 */
#include "pots/pot_skin.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

// The remainder takes the sign of `column`: with w = 8, -1 stays -1 and becomes 7.
int wrap(int column, int w) {
    const int m = column % w;
    return m < 0 ? m + w : m;
}

}  // namespace

std::unique_ptr<PotSkin> PotSkin::make(const PotKind& kind, double scale) {
    const double C = M_PI * kind.width;
    const double H = kind.height;
    const int w = std::max(8, static_cast<int>(std::ceil(scale * C)));
    const int h = static_cast<int>(std::ceil(scale * (20 + H)));
    std::unique_ptr<PotPixels> pix = PotPixels::make(w, h);
    if (!pix) return nullptr;
    // sx is w / C rather than `scale`, so that whole columns close the seam exactly although w was
    // rounded up.
    const PotGrid grid{.minX = -C / 2, .minY = -8 - H, .sx = w / C, .sy = scale, .w = w, .h = h};
    return std::unique_ptr<PotSkin>(new PotSkin(std::move(pix), grid, C));
}

PotSkin::PotSkin(std::unique_ptr<PotPixels> pix, PotGrid grid, double C)
    : pix_(std::move(pix)), grid_(grid), C_(C) {}

std::array<float, 4> PotSkin::sample(double s, double y) const {
    const PotGrid& g = grid_;
    // Texel centres lie at half units, hence the 0.5. At s = -C/2 cx is -0.5, so columns w - 1 and
    // 0 blend half and half.
    const float cx = static_cast<float>((s - g.minX) * g.sx) - 0.5f;
    const float cy = static_cast<float>(g.sy * (g.minY + g.h / g.sy - y)) - 0.5f;
    const float fx = std::floor(cx);
    const float fy = std::floor(cy);
    const float tx = cx - fx;
    const float ty = cy - fy;
    const int c0 = wrap(static_cast<int>(fx), g.w);
    const int c1 = wrap(static_cast<int>(fx) + 1, g.w);
    const int r0 = std::clamp(static_cast<int>(fy), 0, g.h - 1);
    const int r1 = std::clamp(static_cast<int>(fy) + 1, 0, g.h - 1);
    const unsigned char* a = pix_->texel(r0, c0);
    const unsigned char* b = pix_->texel(r0, c1);
    const unsigned char* c = pix_->texel(r1, c0);
    const unsigned char* d = pix_->texel(r1, c1);
    std::array<float, 4> out{};
    for (int k = 0; k < 4; ++k) {
        const float top = a[k] + (b[k] - a[k]) * tx;
        const float bottom = c[k] + (d[k] - c[k]) * tx;
        out[static_cast<size_t>(k)] = (top + (bottom - top) * ty) / 255.0f;
    }
    return out;
}

bool PotSkin::covered(double s, double y) const {
    const PotGrid& g = grid_;
    const double row = std::floor(g.sy * (g.minY + g.h / g.sy - y));
    // Tested before the cast and in negated form, so a NaN row is rejected too.
    if (!(row >= 0 && row < g.h)) return false;
    const int column = wrap(static_cast<int>(std::floor((s - g.minX) * g.sx)), g.w);
    return pix_->texel(static_cast<int>(row), column)[3] >= 128;
}

}  // namespace verdany
