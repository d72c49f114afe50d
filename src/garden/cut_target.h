#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

// One place where a plant is cut: the internode by its index and by the id it had when it was found, so
// that a cut made later refuses a node list that has moved on, and the fraction along it (0.1 to 0.95).
struct CutTarget {
    int64_t node = 0;
    int64_t id = 0;
    double t = 0;
    Point point;  // start + t × (pos − start)
    bool isProtected = false;

    friend bool operator==(const CutTarget&, const CutTarget&) = default;
};

// A cut-off piece on its way down in the garden, in model points: its picture over `box` at `scale`
// pixels per point (none when it covers nothing), the cut point it tips about, the ends of its
// internodes and its centre of mass relative to that point, and the floor line it comes to rest on.
struct FallingPieceData {
    int64_t id = 0;
    QImage image;
    Rect box = Rect::null();
    double scale = 1;
    Point point;
    std::vector<Point> points;
    Point centroid;
    double ground = 0;
};

}  // namespace verdany
