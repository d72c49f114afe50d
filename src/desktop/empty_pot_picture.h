#pragma once

#include <optional>

#include <QImage>

#include "pots/pot_kind.h"

namespace verdany {

// The picture of an empty pot of `kind`: the pot new, over its `potArea` at `scale` pixels per point.
// It is the one picture of an empty pot, shown by its window on the desktop and by its layer in the
// garden, so that the pot looks the same whether gardening or not. None when no bitmap can be made.
// Any thread.
std::optional<QImage> emptyPotPicture(const PotKind& kind, double scale);

}  // namespace verdany
