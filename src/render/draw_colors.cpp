/*
 * Works out the colour and pose of leaves and the colours of buds and cut faces from look, age and
 * thirst. The variation between leaves comes from hashes of the leaf's seed, with a different salt
 * for shade and for picture, so no random state is kept.
 */
#include "render/draw_colors.h"

#include <algorithm>
#include <cmath>

#include "render/colors.h"
#include "render/hash01.h"

namespace verdany {

namespace {

// Written as a weighted sum so that a full move lands exactly on `b`.
RGB toward(const RGB& a, const RGB& b, double t) {
    return {a.r * (1 - t) + b.r * t, a.g * (1 - t) + b.g * t, a.b * (1 - t) + b.b * t};
}

}  // namespace

LeafTint leafTint(const Leaf2& leaf, const Look& look, const PhotoKit& kit, const Thirst& thirst) {
    const double stage = leafStage(leaf, thirst);
    const auto v = static_cast<int64_t>(std::floor(3 * hash01(leaf.seed, 1)));
    // For v = 0, 1 and 2 this is -0.12, 0 and 0.12, or 0.15 either way for a spray kit.
    const double j = double(v - 1) * (kit.spray ? 0.15 : 0.12);

    RGB base = mix(look.young, look.leaf, leaf.age);
    base = {std::min(1.0, base.r * (1 + j) + 0.3 * j), std::min(1.0, base.g * (1 + j)),
            std::min(1.0, base.b * (1 + j))};

    LeafTint t;
    const auto n = static_cast<int64_t>(kit.leaves.size());
    if (n > 0) t.sprite = static_cast<int64_t>(std::floor(hash01(leaf.seed, 13) * double(n))) % n;
    const ThirstyLeaf pose = thirstyLeaf(leaf, stage, thirst);
    t.angle = pose.angle;
    t.tilt = pose.tilt;
    t.size = pose.size;
    t.color = thirstColor(base, stage, v);
    const double fade = std::clamp(stage - 1.5, 0.0, 1.0);
    const double k = kit.spray ? 0.6 : 0.85;
    // The recolouring rises from k at stage 1.5 to 1 at stage 2.5; at stage 2 with k = 0.85 it is
    // 0.925.
    t.amount = k + (1 - k) * fade;
    double edge = 0;
    if (thirst.style != Thirst::Style::color) {
        edge = edgeFront(stage);
        if (stage > 2.75) edge += std::min(4 * (stage - 2.75), 1.0);
    }
    t.edge = leafEdge(edge, leaf.rim);
    return t;
}

double leafEdge(double edge, double rim) {
    return rim > 0 && !(edge > 0.001) ? -rim : edge;
}

std::pair<RGB, double> budStyle(const BudLook& look, const RGB& bark, bool latent, bool dead) {
    if (dead) return {deadBud, 1};
    if (latent) {
        const RGB& c = look.color;
        // Halfway to the bark, then darkened: c = 0.5 and b = 0.3 give 0.8 * 0.4 = 0.32.
        auto lane = [](double c, double b) { return std::min(0.8 * (c + (b - c) * 0.5), 1.0); };
        return {{lane(c.r, bark.r), lane(c.g, bark.g), lane(c.b, bark.b)}, 1};
    }
    if (look.round) return {look.color, 1};
    return {youngBud, youngBudSize};
}

RGB stubColor(double age, double radius, const Look& look) {
    const double t = std::min(age / 25, 1.0);
    RGB c = toward(freshWood, greyWood, t);
    // Thin stubs brown faster than they grey: at age 5 the wood is 20% grey and then moves 50%
    // toward brown, with the limit of 80% reached at age 8.
    if (radius < 2 * look.scale) c = toward(c, driedStub, 0.8 * std::min(age * 0.125, 1.0));
    return c;
}

}  // namespace verdany
