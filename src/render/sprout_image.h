#pragma once

#include <optional>

#include <QImage>

#include "core/species.h"
#include "render/photo_kit.h"

namespace verdany {

// Width over height of every sprout picture.
inline constexpr double sproutAspect = 1.3;

// The species as a small painted sprout: a young stem with a few of its leaf pictures, a needle sprig, two
// strap leaves or blossoms, casting one soft shadow, on a transparent ground. ⌊1.3 px⌋ x px pixels;
// none when the species' kit has no leaf pictures or no bitmap can be made. The same species always
// gives the same pixels.
std::optional<QImage> sproutImage(const Species& species, int px);
// The same painted from `kit` in place of the species' kit.
std::optional<QImage> sproutImage(const Species& species, const PhotoKit& kit, int px);

}  // namespace verdany
