#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QPainterPath>
#include <QPointF>

#include "pots/polyline.h"
#include "pots/pot_kind.h"

namespace verdany {

// One crack line of a turning pot, in skin coordinates (x is the arc length s around the pot, y the
// height), already cut to the length it has grown to.
struct RoundCrack {
    Polyline pts;
    double grow = 0;  // 0 to 1
    double w0 = 0;    // width at its start, points
};

// The wear of a turning pot on its unrolled surface: every path in skin coordinates, filled with the
// non-zero rule. The base cracks are kept apart too, since a broken pot shows them alone.
struct RoundWear {
    QPainterPath cracks;                          // main cracks, branches and base cracks
    QPainterPath cores;                           // their dark cores
    QPainterPath lips;                            // the crack outlines again, for the light lip
    QPainterPath notches;                         // chips where a crack starts
    std::vector<RoundCrack> lines;                // the visible main cracks, in crack order
    std::vector<std::optional<RoundCrack>> base;  // left, right, back; none while one is not visible
    std::array<double, 3> baseStarts{1, 1, 1};    // crack progress at which each base crack starts
    std::array<double, 3> baseWave{0, 0, 0};      // phase of the ground root leaving each one
    bool wideLeft = false;                        // the ground roots reach further on the left
    QPainterPath baseCracks;
    QPainterPath baseCores;
    QPainterPath baseLips;
    QPointF lipOffset;
    QPointF shadowOffset;  // of the roots' shadow on the pot
    double u = 0;          // crack progress
    double k = 1;          // size factor of the kind
    double late = 1;       // widening near the end of the cracking
    // How many values the build took from its stream: the order and number of draws decide the pot.
    int64_t draws = 0;
};

// The wear of a turning pot of `kind` at `stage`, circumference `C` and radius `Rs`: the flat pot's
// stream and growth rules, with twice as many main cracks spread all around the pot and three base
// cracks (left, right and at the back). The same inputs give the same wear on every call and thread;
// the empty wear for a stage of 0 or less.
RoundWear roundWear(const PotKind& kind, double stage, int64_t seed, double C, double Rs);

}  // namespace verdany
