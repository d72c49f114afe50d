#pragma once

#include <cstdint>
#include <utility>

#include "core/look.h"
#include "render/leaf_layout.h"
#include "render/looks.h"
#include "render/photo_kit.h"
#include "render/thirst.h"

namespace verdany {

// A dried bud, and the colour a thin stub dries to.
inline constexpr RGB deadBud{0.3, 0.22, 0.15};
inline constexpr RGB driedStub{0.3, 0.24, 0.18};

// Picture, pose and colour of one placed leaf before shading by light and depth.
struct LeafTint {
    int64_t sprite = 0;  // index into the kit's leaf pictures
    double angle = 0;    // radians
    double tilt = 0;     // signed foreshortening
    double size = 0;     // points
    RGB color;
    double amount = 0;  // how strongly the picture is recoloured toward `color`, 0 to 1
    double edge = 0;    // thirst edge value (see LeafData)

    friend bool operator==(const LeafTint&, const LeafTint&) = default;
};

// `leaf` under the thirst look; the kit should hold a leaf picture (without one the picture index is 0).
LeafTint leafTint(const Leaf2& leaf, const Look& look, const PhotoKit& kit, const Thirst& thirst);

// The edge value with an old ivy leaf's pale rim: minus the rim where no dry edge shows.
double leafEdge(double edge, double rim);

// Colour and size factor of a bud: dead, latent (toward the bark), a round look's own, or young.
std::pair<RGB, double> budStyle(const BudLook& look, const RGB& bark, bool latent, bool dead);

// The cut face of a stub `age` cycles after the cut: pale, grey after 25 cycles, thin ones dry brown.
RGB stubColor(double age, double radius, const Look& look);

}  // namespace verdany
