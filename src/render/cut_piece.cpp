/*
 * Carves the model of a cut-off piece out of a whole plant and works out how such a piece falls.
 * Both model builders go through `piece`, which copies the plant and flags nodes instead of
 * erasing them, and then detach the root from its parent. The fall is computed ahead as one track
 * in three phases, tipping, dropping and settling, with the turn and the pivot carried over from
 * phase to phase.
 */
#include "render/cut_piece.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "core/growth_model.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;

// Nodes outside the subtree stay in the list, flagged as removed; erasing them would shift the
// list positions by which `root` and the links between nodes are given.
GrowthModel piece(const GrowthModel& model, int64_t root) {
    GrowthModel out = GrowthModel::copying(model);
    std::vector<bool> keep(out.nodes.size(), false);
    for (int64_t i : model.subtree(root))
        if (i >= 0 && i < std::ssize(keep)) keep[size_t(i)] = true;
    for (size_t i = 0; i < out.nodes.size(); ++i)
        if (!keep[i]) out.nodes[i].removed = true;
    return out;
}

double randomSide() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::bernoulli_distribution(0.5)(generator) ? 1.0 : -1.0;
}

// The lowest y of `points` turned by `angle` about `pivot`; infinity without points.
double lowest(const std::vector<Point>& points, Point pivot, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    double low = std::numeric_limits<double>::infinity();
    for (Point p : points) low = std::min(low, pivot.y + p.x * s + p.y * c);
    return low;
}

}  // namespace

GrowthModel pieceModel(const GrowthModel& model, int64_t root, Point point) {
    GrowthModel out = piece(model, root);
    if (root < 0 || root >= std::ssize(out.nodes)) return out;
    Node& r = out.nodes[size_t(root)];
    r.start = point;
    r.parent.reset();
    r.stub = false;
    return out;
}

GrowthModel solidPiece(const GrowthModel& model, int64_t root, double t) {
    GrowthModel out = piece(model, root);
    if (root < 0 || root >= std::ssize(out.nodes)) return out;
    Node& r = out.nodes[size_t(root)];
    // With z0 = 2, z = 6 and t = 0.25 the root starts at depth 3; at t = 1 its start meets its
    // end. A missing z0 or z reads as 0.
    const double f = std::clamp(t, 0.0, 1.0);
    r.start = {r.start.x + (r.pos.x - r.start.x) * f, r.start.y + (r.pos.y - r.start.y) * f};
    const double z0 = r.z0.value_or(0);
    r.z0 = z0 + (r.z.value_or(0) - z0) * f;
    r.parent.reset();
    r.stub = false;
    return out;
}

FallTrack simulateFall(const std::vector<Point>& points, Point centroid, Point pivot, double ground,
                       std::optional<double> side) {
    double e;
    if (std::abs(centroid.x) >= 1)
        e = centroid.x > 0 ? -1 : 1;
    else
        e = side ? *side : randomSide();

    FallTrack track;
    track.positions.reserve(size_t(fallTipFrames + fallSettleFrames) + 64);
    track.angles.reserve(track.positions.capacity());
    double g = 0;
    for (int64_t i = 1; i <= fallTipFrames; ++i) {
        const double f = double(i) / double(fallTipFrames);
        g = f * f * 0.35 * e;
        track.positions.push_back(pivot);
        track.angles.push_back(g);
    }

    // The turn that lays the pivot-centroid line flat, the one of the two nearest the tipped piece.
    double target = -std::atan2(centroid.y, centroid.x);
    while (target - g > pi / 2) target -= pi;
    while (target - g < -pi / 2) target += pi;

    // The speed grows by 5.3333 points per second in each frame and reaches its cap of 200 in the
    // 38th.
    double v = 0;
    for (int64_t i = 0; i < fallDropFrames; ++i) {
        g += (target - g) * 0.036667;
        v = std::max(v - 5.3333, -200.0);
        pivot.y += v / 60;
        pivot.x += -e * 25 / 60;
        const double low = lowest(points, pivot, g);
        const bool landed = low - 3 <= ground;
        if (landed) pivot.y += ground - (low - 3);
        track.positions.push_back(pivot);
        track.angles.push_back(g);
        if (landed) break;
    }

    // Measuring the lowest point again after each turn keeps the piece on the ground, while 24
    // steps leave about 3% of the turn still open. Without points `lowest` is infinite: the drop
    // runs its full 1200 frames and the finite check keeps infinity out of the track.
    for (int64_t i = 0; i < fallSettleFrames; ++i) {
        g += (target - g) * 0.13333;
        const double low = lowest(points, pivot, g);
        if (std::isfinite(low)) pivot.y += ground + 3 - low;
        track.positions.push_back(pivot);
        track.angles.push_back(g);
    }
    return track;
}

}  // namespace verdany
