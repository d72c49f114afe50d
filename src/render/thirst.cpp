/*
 * Turns a plant's thirst into the look of its leaves. leafStage gives each leaf a stage from the
 * plant's level and the leaf's own traits, and the colour, margin, tint and pose functions read
 * that stage, each setting in at its own threshold. Chance comes from hashes of the leaf's id and
 * seed, so the functions keep no state.
 */
#include "render/thirst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/smoothstep.h"
#include "core/split_mix64.h"
#include "render/hash01.h"

namespace verdany {

namespace {

// Written as a weighted sum so that a full move lands exactly on `c`.
RGB toward(const RGB& x, const RGB& c, double t) {
    return {x.r * (1 - t) + c.r * t, x.g * (1 - t) + c.g * t, x.b * (1 - t) + c.b * t};
}

}  // namespace

Thirst Thirst::of(const Care& care) {
    Thirst t;
    t.level = care.thirst;
    // Severity lifts the cap from 2.5 to 3: at 0.5 it is 2.75, so the browning past stage 2 stops
    // at three quarters.
    t.maxStage = care.severity <= 0 ? 2.5 : 2.5 + 0.5 * std::min(care.severity, 1.0);
    t.style = Style::full;
    return t;
}

double Thirst::droop() const {
    return style == Style::full ? smoothstep((level - 0.45) / (0.85 - 0.45)) : 0;
}

double smooth(double a, double b, double x) {
    if (b == a) return x < a ? 0 : 1;
    return smoothstep((x - a) / (b - a));
}

double leafStage(const Leaf2& leaf, const Thirst& thirst) {
    if (thirst.level <= 0) return 0;
    const double shade = leaf.light <= 0 ? 0.2 : 0.2 * (1 - std::min(leaf.light, 1.0));
    const double v =
        0.1 * leaf.age + shade + 0.55 * stableHash01(leaf.nid, 91) + 0.15 * hash01(leaf.seed, 91);
    // The spread between leaves grows in until level 0.25. At level 0.5 a leaf with v 0.9 reaches
    // 1.5 + 0.72 = 2.22.
    const double stage = 3 * thirst.level + std::min(4 * thirst.level, 1.0) * (v - 0.5) * 1.8;
    return std::min(std::max(stage, 0.0), thirst.maxStage);
}

RGB thirstColor(const RGB& base, double stage, int64_t jit) {
    if (stage <= 0) return base;
    static constexpr RGB kBrowns[3] = {{0.58, 0.43, 0.25}, {0.49, 0.35, 0.21}, {0.65, 0.51, 0.31}};
    const double l = 0.3 * base.r + 0.59 * base.g + 0.11 * base.b;
    RGB c = toward(base, {1.05 * l + 0.04, 1.08 * l + 0.03, 0.7 * l}, 0.7 * std::min(stage, 1.0));
    if (stage > 1) c = toward(c, {0.64, 0.59, 0.25}, 0.9 * std::min(stage - 1, 1.0));
    // The second modulo keeps a negative `jit` in range: -1 picks index 2.
    if (stage > 2) c = toward(c, kBrowns[((jit % 3) + 3) % 3], std::min(stage - 2, 1.0));
    return c;
}

double edgeFront(double stage) {
    return std::pow(std::clamp((stage - 1.1) / 1.5, 0.0, 1.0), 1.6);
}

double thirstTint(double base, double stage) {
    return base + (1 - base) * std::clamp(stage - 1.5, 0.0, 1.0);
}

ThirstyLeaf thirstyLeaf(const Leaf2& leaf, double stage, const Thirst& thirst) {
    if (thirst.style != Thirst::Style::full || stage <= 1) return {leaf.angle, leaf.tilt, leaf.size};
    const double down = -std::numbers::pi / 2 - leaf.angle;
    // Sine and cosine wrap the turn into -pi to pi, so the leaf sinks the shorter way round.
    const double delta = std::atan2(std::sin(down), std::cos(down));
    const double f = 0.45 * std::min((stage - 1) / 1.5, 1.0) * (0.7 + 0.6 * hash01(leaf.seed, 92));
    ThirstyLeaf out;
    out.angle = leaf.angle + f * delta;
    out.tilt = leaf.tilt * (1 - 0.3 * std::min((stage - 1) * 0.5, 1.0));
    out.size = stage > 2 ? leaf.size * (1 - 0.12 * std::min(stage - 2, 1.0)) : leaf.size;
    return out;
}

}  // namespace verdany
