#pragma once

#include <array>
#include <memory>

#include "pots/pot_grid.h"
#include "pots/pot_kind.h"
#include "pots/pot_pixels.h"

namespace verdany {

// A texture wrapped once around a turning pot, in skin coordinates (s, y): s the arc length from
// -C/2 to C/2 around the axis, y the height from the pot's bottom less 8 pt up to 12 pt above the base
// point. Columns wrap around the seam; rows clamp.
class PotSkin {
public:
    // A transparent skin of a pot of `kind` at `scale`; none when its pixels cannot be had.
    static std::unique_ptr<PotSkin> make(const PotKind& kind, double scale);

    PotPixels& pix() { return *pix_; }
    const PotGrid& grid() const { return grid_; }
    double C() const { return C_; }

    // Premultiplied RGBA in 0 to 1 at (s, y), bilinear between the four nearest texels.
    std::array<float, 4> sample(double s, double y) const;
    // Whether the texel nearest (s, y) is opaque (alpha of 128 or more); nothing outside the rows is.
    bool covered(double s, double y) const;

private:
    PotSkin(std::unique_ptr<PotPixels> pix, PotGrid grid, double C);

    std::unique_ptr<PotPixels> pix_;
    PotGrid grid_;
    double C_ = 0;
};

}  // namespace verdany
