#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/look.h"
#include "core/point.h"
#include "core/rect.h"

namespace verdany {

class GrowthModel;

// Where a lateral axis leaves its parent, redrawn over the parent so that the joint looks grown together.
struct Collar {
    Point anchor;         // first sample of the lateral
    double angle = 0;     // direction of the parent internode, radians
    double radius = 0;    // collarScale times the parent's drawn radius
    double strength = 1;  // how much the lateral lies in the drawing plane, 0 to 1

    friend bool operator==(const Collar&, const Collar&) = default;
};

// One axis of wood sampled as a smooth polyline. `pts`, `w`, `arc` and `nid` have one entry per sample
// (at least one); `ex` as many once the draw state has filled it.
struct AxisSamples {
    int64_t id = 0;                // node id of the axis's first node; ~id for a lateral's junction piece
    std::vector<Point> pts;        // sample points in the model's plane
    std::vector<double> w;         // drawn diameter at each sample
    std::vector<double> arc;       // arc length from the first sample, non-decreasing
    std::vector<int64_t> nid;      // node id of the internode each sample belongs to
    std::vector<double> ex;        // smoothed light exposure at each sample
    int64_t band = 0;              // width band 0..3 of the largest width (below 2, 4, 8, above)
    double xoff = 0;               // offset of the bark picture across the axis
    std::optional<Collar> collar;  // junction pieces only
    std::optional<RGB> ribbon;     // a rosette leaf, drawn flat as a strap of this colour instead of bark

    // An axis and its junction piece share this id.
    int64_t sourceID() const { return id >= 0 ? id : ~id; }

    struct Sample {
        Point point;
        double width = 0;
        double exposure = 0;
    };
    // Point, width and exposure at arc length `s`, interpolated; the end samples beyond the ends.
    Sample at(double s) const;

    friend bool operator==(const AxisSamples&, const AxisSamples&) = default;
};

// Narrows the last stretch of `w` toward the tip, which keeps 30 % of its width.
void taperTip(std::vector<double>& w, const std::vector<double>& arc);

// Every axis of `model` sampled as a smooth polyline in drawing order, each followed by the junction pieces
// of the laterals that start on it. `widths` holds the drawn width of every node by list position. The axis
// of a rosette leaf has the leaf's own width, narrowing to a point over its last third. With `screen`, the
// screen the plant is drawn on, what lies far outside it is sampled as little as will do (`ShownVolume`).
std::vector<AxisSamples> woodAxes(const GrowthModel& model, const std::vector<double>& widths,
                                  const std::optional<Rect>& screen = std::nullopt);

}  // namespace verdany
