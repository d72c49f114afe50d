#pragma once

#include <vector>

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

namespace verdany {

// A line through points, in y-up points: a crack, a root, a drip's route.
using Polyline = std::vector<QPointF>;

// The sum of the segment lengths; 0 for fewer than two points.
double length(const Polyline& points);

// The polyline up to arc length `length`: the whole line when it is shorter, the first point twice for
// 0, nothing for no points. Cracks and roots grow by being cut less.
Polyline cut(const Polyline& points, double length);

// How `taper` widens a polyline into an outline.
struct Taper {
    double w0 = 1;            // full width at the first point
    double power = 1;         // how fast the width falls off towards the end
    double tip = 0;           // least half width, so that the end stays a rounded point
    double flare = 0;         // extra half width at the start, fading over `flareLen`
    double flareLen = 1;      // points
    bool roundStart = false;  // a half-round cap behind the first point
};

// A closed outline around the polyline whose width tapers from `w0` towards its end: the left side out,
// the right side back and, with `roundStart`, seven cap points around the start. Empty for fewer than
// two points.
QPolygonF taper(const Polyline& points, const Taper& shape);

// Adds one triangular chip at the polyline's start to `notches`: a horizontal base 0.9 w + 0.6 scale
// wide and a point 0.9 w + 0.5 scale deep along the first segment. Nothing for fewer than two points.
void notch(const Polyline& points, QPainterPath& notches, double w, double scale);

// Adds a closed outline to `path`; an empty outline adds nothing.
void addOutline(QPainterPath& path, const QPolygonF& outline);

}  // namespace verdany
