#pragma once

#include <map>
#include <optional>
#include <string>

#include <QImage>

#include "core/point.h"
#include "core/species.h"
#include "pots/pot_kind.h"

namespace verdany {

// The pictures of the shelves: new pots and the sprouts of the species, each made once and kept until
// the owner goes. Main thread.
class Thumbnails {
public:
    // Side of a sprout's thumbnail in points, and the pixels its picture is drawn at.
    static constexpr Size sproutSize{130, 100};
    static constexpr int sproutPixels = 280;

    // A new pot of `kind` standing at the bottom middle of a picture of `size` points at `pixelRatio`
    // pixels per point, as large as fits a 140 × 100 frame scaled into it. Asked again with the same
    // kind, size and ratio it is the same picture; another size is another picture. Transparent when
    // the bitmap cannot be made.
    const QImage& pot(const PotKind& kind, Size size, double pixelRatio = 1);
    // The species' sprout, `sproutSize` points; none, with nothing kept, when no picture can be made.
    std::optional<QImage> sprout(const Species& species);

    size_t count() const { return cache_.size(); }

private:
    std::map<std::string, QImage> cache_;
};

}  // namespace verdany
