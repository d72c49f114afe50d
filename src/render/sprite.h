#pragma once

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QSize>

#include "core/point.h"

namespace verdany {

// One leaf or flower picture: an opaque picture, the grey mask that clips it, and where the leaf joins
// its stalk and where its tip is, in picture pixels measured from the bottom-left corner.
struct Sprite {
    QImage img;
    QImage mask;
    Point base;
    Point tip;

    QSize size() const { return img.size(); }
    double length() const { return std::max(std::hypot(tip.x - base.x, tip.y - base.y), 1.0); }
    // The angle of the leaf's axis inside the picture.
    double rotation() const { return std::atan2(tip.y - base.y, tip.x - base.x); }

    friend bool operator==(const Sprite&, const Sprite&) = default;
};

}  // namespace verdany
