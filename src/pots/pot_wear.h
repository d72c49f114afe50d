#pragma once

#include <cstdint>
#include <vector>

#include <QPainterPath>
#include <QPointF>

namespace verdany {

// Where a root leaves a crack: the centre and radius of the dark shade drawn there.
struct RootStart {
    QPointF p;
    double r = 0;
    friend bool operator==(const RootStart&, const RootStart&) = default;
};

// The wear of one pot at one stage as paths in y-up points, all filled with the non-zero rule. Built by
// `potWearPaths` and only read afterwards; the empty wear draws nothing.
struct PotWear {
    QPainterPath cracks;      // crack bodies: main cracks, their branches and the base cracks
    QPainterPath crackCores;  // the narrow dark cores inside them
    QPainterPath crackLips;   // the crack outlines again, drawn shifted as a light lip
    QPainterPath notches;     // chips broken out where a crack starts
    QPainterPath roots;       // every root body
    QPainterPath rootLights;  // root highlights
    QPainterPath rootCuts;    // squares cleared out of the roots where they dive behind the rim
    std::vector<RootStart> rootStarts;
    QPainterPath baseRoots;                 // the roots creeping along the ground, also in `roots`
    QPainterPath baseRootLights;            // their highlights, also in `rootLights`
    std::vector<RootStart> baseRootStarts;  // their crack exits, also in `rootStarts`
    QPointF shadowOffset;                   // of the roots' shadow
    QPointF lipOffset;                      // of the crack lips
    // How many values the build took from its stream; the order and number of the draws decide which
    // pot a seed gives, so they are kept as they are.
    int64_t draws = 0;

    // A copy that keeps only the roots on the ground and their shadow offset: what stays beside a pot
    // that broke.
    PotWear baseOnly() const;
};

}  // namespace verdany
