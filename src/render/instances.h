#pragma once

#include <cstddef>

namespace verdany {

// Four 32-bit floats, laid out as a shader's vec4.
struct Float4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    friend bool operator==(const Float4&, const Float4&) = default;
};

// What a wood piece is, in `WoodInst::misc.x`: a rosette leaf is drawn by the wood stage, in its own
// colour, so that it bends and grows with its axis like wood.
enum WoodKind : int { woodBark = 0, woodBud = 1, woodStub = 2, woodRibbon = 3 };

// One piece of wood, bud or cut stub of a 2D scene with its state at the start (0) and end (1) of the
// cycle; a and b are the two ends of the straight piece. Points in the plant's plane, y up. The GPU
// reads the lanes as they are, so the layout is fixed.
struct WoodInst {
    Float4 ab0;     // a.x, a.y, b.x, b.y at the start
    Float4 ab1;     // a.x, a.y, b.x, b.y at the end
    Float4 r;       // radius at a and b at the start, then at a and b at the end
    Float4 arc;     // arc length at a and b at the start, then at a and b at the end
    Float4 ex;      // light exposure at start and end, opacity at start and end
    Float4 misc;    // kind (`WoodKind`), width band 0..3, bark offset across, overhang limit
    Float4 color;   // rgb (for bark of a solid species: the bark turn), timing flag (> 0.5: growth)
    Float4 collar;  // anchor x, anchor y, angle of the parent's axis, parent radius (0: no collar)
    friend bool operator==(const WoodInst&, const WoodInst&) = default;
};

// One leaf or flower of a 2D scene with its start and end state.
struct LeafInst {
    Float4 p;     // position x, y at the start, then x, y at the end
    Float4 ang;   // angle at start and end (radians), size at start and end (points)
    Float4 tilt;  // tilt at start and end, opacity at start and end
    Float4 c0;    // tint red, green, blue and amount at the start
    Float4 c1;    // the same at the end
    Float4 fall;  // sprite index plus the noise seed in the fraction, timing flag, thirst edge start, end
    friend bool operator==(const LeafInst&, const LeafInst&) = default;
};

static_assert(sizeof(Float4) == 16 && alignof(Float4) == 4);
static_assert(sizeof(WoodInst) == 128);
static_assert(offsetof(WoodInst, ab0) == 0 && offsetof(WoodInst, ab1) == 16 && offsetof(WoodInst, r) == 32 &&
              offsetof(WoodInst, arc) == 48 && offsetof(WoodInst, ex) == 64 &&
              offsetof(WoodInst, misc) == 80 && offsetof(WoodInst, color) == 96 &&
              offsetof(WoodInst, collar) == 112);
static_assert(sizeof(LeafInst) == 96);
static_assert(offsetof(LeafInst, p) == 0 && offsetof(LeafInst, ang) == 16 && offsetof(LeafInst, tilt) == 32 &&
              offsetof(LeafInst, c0) == 48 && offsetof(LeafInst, c1) == 64 && offsetof(LeafInst, fall) == 80);

}  // namespace verdany
