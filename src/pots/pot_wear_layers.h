#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QImage>

#include "core/point.h"
#include "core/rect.h"
#include "pots/pot_kind.h"

namespace verdany {

// The inputs of one update of a plant's pot picture.
struct WearUpdate {
    double stage = 0;  // wear stage, 0 to 1
    double trunk = 0;  // trunk width, points; drawn quantised to half points
    int64_t seed = 1;  // the plant's number
    Point shift;       // from desktop points to the host's points
    double scale = 1;  // pixels per point of the picture
    bool broken = false;
    bool bare = false;  // without a pot, or with the pot lifted off
};

// The pot of a plant as a picture over its host (the plant window's pot layer, or the plant's
// gardening layers): the pot with its wear, its broken shards or its bare root ball, covering the pot's
// area. Redrawn only when what it shows changes; the plant's seed and base are not part of that, since
// a plant keeps both while its pot ages. Main thread.
class PotWearLayers {
public:
    // `changed` runs whenever the picture or its frame changes, so that the host repaints.
    explicit PotWearLayers(std::function<void()> changed = {});

    // Places the picture over the pot of `kind` standing on `base` and draws it anew when the kind,
    // the stage, the quantised trunk, the scale or the broken or bare state changed. Whether it drew.
    bool update(const PotKind& kind, Point base, const WearUpdate& inputs);

    // The picture on show, its device pixel ratio the scale; null when none could be drawn.
    const QImage& contents() const { return contents_; }
    // Where the picture lies in the host, in points with y up.
    const Rect& frame() const { return frame_; }

    // The trunk as the picture draws it: to half points, halves away from zero.
    static double quantisedTrunk(double trunk);

private:
    struct Key {
        std::string kind;
        double stage = 0;
        double trunk = 0;
        double scale = 0;
        bool broken = false;
        bool bare = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    std::function<void()> changed_;
    QImage contents_;
    Rect frame_ = Rect::null();
    std::optional<Key> last_;
};

}  // namespace verdany
