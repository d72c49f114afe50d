#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/point.h"
#include "core/vec3.h"

namespace verdany {

class GrowthModel;

// A piece removed between two stored states of a plant: a history keeps the states before and after
// a cut, not what was cut.
struct FoundCut {
    struct End {
        Point pos;
        std::optional<double> z;
        friend bool operator==(const End&, const End&) = default;
    };

    int64_t root = 0;        // index of the cut node in the earlier model's node list
    int64_t rootID = 0;      // its id
    Point point;             // where the piece was cut off
    std::set<int64_t> ids;   // ids of the nodes that went with the piece
    double weight = 0;       // sum over its nodes of length × max(width, 0.5)
    Vec3 point3;             // the cut point in 3D
    double t = 0;            // share of the cut internode left on the plant, 0 when all of it went
    std::optional<End> end;  // the stub's end; absent when the whole node went

    friend bool operator==(const FoundCut&, const FoundCut&) = default;
};

// The pieces cut from `before` to make `after`: first the nodes that became stubs (or stubs cut
// shorter by more than half a point), then the nodes that vanished while their parent lived on, each
// group in node order. A branch removed whole under a cut is part of that one cut.
std::vector<FoundCut> findCuts(const GrowthModel& before, const GrowthModel& after);

// The direction of a row of points by least squares: nearly vertical rows point down, the others
// right; (1, 0) for fewer than two points.
Point lineDirection(const std::vector<Point>& points);

}  // namespace verdany
