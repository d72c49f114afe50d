#pragma once

#include <cmath>
#include <string>

#include <QImage>
#include <QPainterPath>

#include "core/point.h"
#include "core/rect.h"
#include "platform/bitmap_context.h"
#include "pots/pot_image.h"
#include "pots/pot_kind.h"

namespace verdany::test {

inline PotKind potKind(const char* id) {
    return *PotKind::find(std::string(id));
}

// The number of closed outlines in a path.
inline int subpaths(const QPainterPath& path) {
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i) count += path.elementAt(i).isMoveTo();
    return count;
}

// A context covering the area of a pot standing on `base`, at `scale` pixels per point, that reads its
// pixels at points.
class PotCanvas {
public:
    PotCanvas(const PotKind& kind, Point base, double scale = 2)
        : area_(potArea(kind, base)),
          scale_(scale),
          ctx_(static_cast<int>(std::ceil(area_.width * scale)),
               static_cast<int>(std::ceil(area_.height * scale)), false) {
        ctx_.scale(scale, scale);
        ctx_.translate(-area_.x, -area_.y);
    }

    BitmapContext& ctx() { return ctx_; }
    QImage image() { return ctx_.makeImage(); }
    // The pixel under the point (x, y), y up.
    QColor at(double x, double y) { return pixel(ctx_.image(), x, y); }
    QColor pixel(const QImage& image, double x, double y) const {
        const int px = static_cast<int>(std::floor((x - area_.x) * scale_));
        const int py = image.height() - 1 - static_cast<int>(std::floor((y - area_.y) * scale_));
        return image.pixelColor(px, py);
    }

private:
    Rect area_;
    double scale_;
    BitmapContext ctx_;
};

// The number of pixels in which two images of the same size differ.
inline int64_t differingPixels(const QImage& a, const QImage& b) {
    int64_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

}  // namespace verdany::test
