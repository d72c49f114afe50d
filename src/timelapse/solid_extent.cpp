/*
 * Measures how far a 3D plant reaches sideways from its base in 36 viewing directions. A state's
 * points are first reduced to one reach per direction, these samples are then merged into running
 * maxima, and a camera yaw is at last turned into the range its view covers. Merging can only
 * widen the extent, so a span is complete once all states have been added.
 */
#include "timelapse/solid_extent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/growth_model.h"

namespace verdany {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kN = SolidExtent::directions;

// The direction half a turn away: 30 gives (30 + 18) % 36 = 12.
int opposite(int k) {
    return (k + kN / 2) % kN;
}

}  // namespace

const std::array<std::array<double, 2>, kN>& SolidExtent::cs() {
    static const auto table = [] {
        std::array<std::array<double, 2>, kN> t{};
        for (int k = 0; k < kN; ++k) {
            const double theta = k * 10.0 * std::numbers::pi / 180.0;
            t[static_cast<size_t>(k)] = {std::cos(theta), std::sin(theta)};
        }
        return t;
    }();
    return table;
}

// The infinities and the width of -1 lose to any real reach, so the first state added replaces
// them without a special case.
SolidExtent::SolidExtent() : radius(0), cylinder{kInf, -kInf} {
    rel.fill(-kInf);
    right.fill(-kInf);
    left.fill(-kInf);
    widest.fill(Width{-1, 0});
}

std::vector<SolidExtent::SolidPoint> SolidExtent::points(const GrowthModel& model, const Rect& pot) {
    std::vector<SolidPoint> points;
    points.reserve(model.nodes.size() + 2);
    points.push_back({pot.minX() - model.base.x, 0});
    points.push_back({pot.maxX() - model.base.x, 0});
    for (const Node& node : model.nodes)
        if (!node.removed) points.push_back({node.pos.x - model.base.x, node.z.value_or(0)});
    return points;
}

SolidExtent::Sample SolidExtent::sample(const std::vector<SolidPoint>& points, double pad) {
    Sample s;
    double farthest = 0;
    for (const SolidPoint& p : points) farthest = std::max(farthest, std::sqrt(p.x * p.x + p.z * p.z));
    s.radius = pad + farthest;
    for (int k = 0; k < kN; ++k) {
        const auto [c, sn] = cs()[static_cast<size_t>(k)];
        double best = -kInf;
        // Projects the point on the view's horizontal axis. A point at x 3, z 4 reaches -4 at k =
        // 9 (90 degrees) and 4 at k = 27.
        for (const SolidPoint& p : points) best = std::max(best, c * p.x - sn * p.z);
        // A negative reach is left as it is, since multiplying it would pull the edge inwards.
        if (best > 0) best *= widen;
        s.sup[static_cast<size_t>(k)] = pad + best;
    }
    return s;
}

void SolidExtent::add(const Sample& sample, double baseX) {
    for (int k = 0; k < kN; ++k) {
        const auto i = static_cast<size_t>(k);
        const auto o = static_cast<size_t>(opposite(k));
        rel[i] = std::max(rel[i], sample.sup[i]);
        right[i] = std::max(right[i], baseX + sample.sup[i]);
        // Holds the left edge negated, so that a maximum finds the leftmost one. With a base at
        // 100 and reaches of 30 and 20, right is 130, left is -80 (an edge at 80), and the width
        // of 50 has its centre at 5.
        left[i] = std::max(left[i], sample.sup[o] - baseX);
        const double width = sample.sup[i] + sample.sup[o];
        // Strictly wider only: the first state that reached a width keeps its centre.
        if (widest[i].width < width) widest[i] = {width, (sample.sup[i] - sample.sup[o]) * 0.5};
    }
    radius = std::max(radius, sample.radius);
    cylinder.lo = std::min(cylinder.lo, baseX - sample.radius);
    cylinder.hi = std::max(cylinder.hi, baseX + sample.radius);
}

SolidExtent::Span SolidExtent::span(std::optional<double> yaw) const {
    Span s;
    if (!yaw || !std::isfinite(*yaw)) {
        s.rel = {-radius, radius};
        s.abs = cylinder;
        s.widest = {2 * radius, 0};
        return s;
    }
    double b = *yaw / (2 * std::numbers::pi) * kN;
    // Wraps any yaw into one turn, negative ones too: -5 degrees gives b = -0.5, which becomes
    // 35.5, between directions 35 and 0.
    b -= std::floor(b / kN) * kN;
    // Rounding can leave b at exactly 36 for a yaw just below a whole turn.
    const int k = std::clamp(static_cast<int>(b), 0, kN - 1);
    const int k2 = (k + 1) % kN;
    const auto i = static_cast<size_t>(k), i2 = static_cast<size_t>(k2);
    const auto o = static_cast<size_t>(opposite(k)), o2 = static_cast<size_t>(opposite(k2));
    // Takes the larger reach of the two directions around the yaw; the widening done in the sample
    // covers what lies between them.
    s.rel = {-std::max(rel[o], rel[o2]), std::max(rel[i], rel[i2])};
    s.abs = {-std::max(left[i], left[i2]), std::max(right[i], right[i2])};
    s.widest.width = std::max(widest[i].width, widest[i2].width);
    s.widest.midX = widest[i2].width > widest[i].width ? widest[i2].mid : widest[i].mid;
    return s;
}

}  // namespace verdany
