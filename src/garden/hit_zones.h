#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <QPainterPath>

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

class GrowthModel;

// One stretch of a plant's main axis that a press may take the plant by.
struct TrunkSegment {
    Point a;
    Point b;
    double width = 0;  // the internode's diameter, points

    friend bool operator==(const TrunkSegment&, const TrunkSegment&) = default;
};

// How far from the trunk's axis a press still takes the plant by it: 22 points, or 14 beyond the wood.
double trunkReach(const TrunkSegment& segment);
// The distance from `p` to the nearest point of the segment.
double distanceToSegment(Point p, const TrunkSegment& segment);

// The first 110 points of the model's main axis, internode by internode from the first; empty when the
// first internode is gone. The last stretch is cut where the 110 points end.
std::vector<TrunkSegment> trunkSegments(const GrowthModel& model);

// `r` grown by `d` points on every side (shrunk for a negative `d`).
Rect grownBy(const Rect& r, double d);
bool rectContains(const Rect& r, Point p);
// `r` as a rounded rectangle path of corner radius `radius`.
QPainterPath roundedPath(const Rect& r, double radius);

// The area a press takes a plant by its trunk: the segments stroked round to twice the widest reach; a
// plant out of its pot adds its root ball, the pot rectangle grown by 6 with corners of 8. None without
// segments.
std::optional<QPainterPath> trunkZone(std::span<const TrunkSegment> segments, bool potless,
                                      const Rect& potRect);
// The trunk zone without the pot's own zone (grown by 10, corners of 10) when the plant has a pot: what
// a press lifts out of the pot.
std::optional<QPainterPath> plantZone(std::span<const TrunkSegment> segments, bool potless,
                                      const Rect& potRect);

// What the hit test knows of a plant: where its pot stands, whether it has one, and its trunk.
struct GrabPlant {
    Point base;
    Rect potRect;
    bool potless = false;
    std::vector<TrunkSegment> trunk;
};

// What a press at a model point takes, by its place in the lists handed to `grabAt`.
struct Grab {
    enum class Kind { trunk, pot, emptyPot };
    Kind kind = Kind::trunk;
    size_t index = 0;

    friend bool operator==(const Grab&, const Grab&) = default;
};

// What a press at `p` takes among `plants` and the empty pots' rectangles `pots`, both back to front.
// Plants are asked from the front: a bare root ball or the trunk (from 6 points below the base up) makes
// the plant the candidate, its pot (grown by 10) takes it at once. Then the empty pots from the front:
// the first that holds `p` (grown by 10) wins over no candidate or over a bare plant pressed outside its
// root ball; a candidate in a pot, or pressed on its root ball, wins over it.
std::optional<Grab> grabAt(Point p, std::span<const GrabPlant> plants, std::span<const Rect> pots);

}  // namespace verdany
