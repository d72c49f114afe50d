#pragma once

#include <cstdint>
#include <optional>

namespace verdany {

// A closed range of real numbers, bounds included.
struct DoubleRange {
    double lower = 0;
    double upper = 0;
    friend bool operator==(const DoubleRange&, const DoubleRange&) = default;
};

// Parameters of the rosette habit; the defaults are the values of the yucca preset. Lengths are
// points at model scale 1, times are cycles, elevation angles are radians up from the horizontal.
struct Rosette {
    int64_t segments = 6;           // nodes per leaf
    int64_t leavesPerCycle = 2;     // leaves an apex makes per cycle at force 1
    double leafLength = 140;        // full length of a leaf of a full-size rosette
    double sizeStart = 0.343;       // size factor of a rosette at age 0
    double sizeCycles = 60;         // time constant of a rosette's growth to full size
    double widthRatio = 8;          // leaf length over leaf width
    double ringRatio = 0.12;        // ring height over the width of its leaf
    double ringStart = 0.15;        // share of its height a ring has while its leaf is new
    double ringGrow = 0;            // growth of a bare ring's height with the cycles since its leaf went
    double ringOld = 0.3;           // factor to which a bare ring's height shrinks
    double ringOldCycles = 30;      // cycles over which a bare ring shrinks
    double ringThicken = 0.2;       // thickening of a bare ring
    double ringThickenCycles = 10;  // time scale of that thickening
    double ringFade = 0.25;         // ring colour after its leaf has gone (drawing only)
    double fadeCycles = 3;          // cycles over which a fallen leaf's segments vanish
    double coneStart = 0.4;         // width factor of a ring whose leaf is new
    double coneCycles = 3;          // cycles over which that factor reaches 1
    double tipStart = 0.2;          // second width factor of a ring whose leaf is new
    double tipCycles = 9;           // cycles over which the second factor reaches 1
    double greenCycles = 6;         // ring colour from young to leaf green to bark (drawing only)
    double barkLight = 0.3;         // ring colour (drawing only)
    double ringDark = 0.75;         // brightness factor of darkened rings (drawing only)
    double ringBump = 1.08;         // width factor of a ring's knot (drawing only)
    double thicken = 0.25;          // thickening of every ring with its age
    double growCycles = 10;         // cycles a leaf takes to full length and opening
    double adultAngle = 0.52;       // elevation of a grown leaf's base direction
    double oldAngle = -0.35;        // elevation at the end of the leaf's life
    double arch = 1;                // weight of the arch profile
    double startAngle = 1.45;       // arch profile: elevation at the leaf base
    double tipAngle = -0.8;         // arch profile: elevation at the leaf tip
    double archPow = 0.8;           // arch profile: exponent along the leaf
    double archOpen = 1.5;          // exponent of the opening applied to the arch profile
    double attachPow = 1;           // exponent of the opening in the base's distance from the axis
    double spearLen = 5;            // exponent of the length curve
    double openStart = 0.5;         // growth fraction at which a leaf opens out of the spear
    double spearWidth = 0.8;        // width factor at growth fraction 0
    double spearRim = 0;            // weight of the early rim term in the base distance
    double sheathSpan = 6.283185307179586;  // angle the leaf base sheath wraps (drawing only)
    double sheathLen = 0.12;                // share of the leaf over which the sheath fades (drawing only)
    double sheathRadius = 0.96;             // sheath radius over half the ring's drawn width (drawing only)
    double greenLive = 1;            // rings take the yellowing of their leaf when above 0 (drawing only)
    double baseLight = 0.8;          // weight of the lighter green at the leaf base (drawing only)
    double baseFade = 0.38;          // share of the leaf where the base colour has faded (drawing only)
    double tubeGrow = 0.6;           // young leaves are drawn rolled when above 0 (drawing only)
    double tubeSpan = 6.7;           // angle of a rolled young leaf (drawing only)
    double spearRadius = 0.8;        // radius factor of a rolled leaf in the spear (drawing only)
    double cupAngle = 1.35;          // elevation that holds up the base part of a leaf
    double cupLen = 0.25;            // share of the leaf length in the cup
    double spearAxis = 1;            // share of the rosette's tilt the spear axis follows
    double spearLight = 0.15;        // largest turn of the spear axis toward the light
    double cupSpan = 3.5;            // cross-section angle in the cup part (drawing only)
    double neck = 0.35;              // narrowing just above the cup (drawing only)
    double fallCycles = 3;           // cycles a dead leaf takes to drop to hanging
    double hangCycles = 10;          // cycles a dropped leaf hangs before it vanishes
    double lightBend = 0.03;         // largest turn of a new ring's heading toward the light
    double leafLightTurn = 0.1;      // largest turn of a growing leaf's azimuth per cycle
    double leafRoom = 0.3;           // collision capsule radius over the leaf width
    double maxDodge = 0.7;           // largest deviation of a segment avoiding others
    DoubleRange cutForce{0.6, 1.4};  // force of the buds a cut trunk gets
    double cutLight = 0.75;          // least light with which a woken bud other than the best shoots
    double baseCut = 20;             // a side trunk cut closer than this x scale to its base does not regrow
    int64_t wakeDelay = 4;           // cycles after a cut before its buds wake
    int64_t suckerMin = 160;         // least interval between suckers
    int64_t suckerMax = 220;         // greatest interval between suckers

    // The share of its full length a leaf has at growth fraction `x` (0..1).
    double lengthGrowth(double x) const;
    // The share to which a leaf at growth fraction `x` has opened out of the spear.
    double openGrowth(double x) const;
    // The size factor of a rosette whose apex is `age` cycles old and has force `force`.
    double sizeFactor(double age, double force) const;

    friend bool operator==(const Rosette&, const Rosette&) = default;
};

// Marks a node as one segment of a rosette leaf.
struct YuccaLeaf {
    int64_t born = 0;                 // cycle in which the leaf appeared
    int64_t k = 0;                    // segment index along the leaf, 0 at the base
    double azimuth = 0;               // direction around the rosette axis in the x-z plane
    double length = 0;                // the leaf's full length
    std::optional<double> width;      // current width, written by every layout
    std::optional<double> cutLength;  // this segment's length when it was cut
    std::optional<int64_t> died;      // cycle in which the leaf died
    std::optional<double> lag;        // part of its first cycle the leaf waited (0 to 1)

    friend bool operator==(const YuccaLeaf&, const YuccaLeaf&) = default;
};

// One ring of a rosette trunk.
struct YuccaRing {
    double width = 0;             // width of the ring's leaf when the ring was made
    std::optional<int64_t> gone;  // cycle in which the ring's leaf was found gone
    std::optional<double> fused;  // height taken over from merged rings

    friend bool operator==(const YuccaRing&, const YuccaRing&) = default;
};

}  // namespace verdany
