#include "pots/broken_leaks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pots/round_wear.h"
#include "pots/wear_rng.h"

namespace verdany {
namespace {

constexpr double kHidden = std::numeric_limits<double>::max();

BrokenRound shapeOf(const PotKind& kind, int64_t seed) {
    WearRNG rng(wearSeed(seed, 977, kind.width));
    return BrokenRound(kind, seed, rng);
}

// The point of `points` that faces the viewer most, by `score`; the first of equals.
template <class Score>
QPointF most(const Polyline& points, Score score) {
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (score(points[i]) > score(points[best])) best = i;
    return points[best];
}

}  // namespace

BrokenLeaks::BrokenLeaks(const PotKind& kind, int64_t seed)
    : kind_(kind), seed_(seed), b_(shapeOf(kind, seed)) {
    const RoundWear worn = roundWear(kind, 1, seed, b_.C, b_.Rs);
    for (const std::optional<RoundCrack>& crack : worn.base)
        if (crack && !crack->pts.empty()) exits_.push_back(crack->pts.back());
}

double BrokenLeaks::facing(double s, double yaw) const {
    return std::cos(s / b_.Rs - yaw);
}

double BrokenLeaks::seen(double s, double yaw) const {
    return std::sin(s / b_.Rs - yaw);
}

// The sideways shift of the piece that the skin point lies on.
double BrokenLeaks::shiftAt(QPointF p, double yaw) const {
    return b_.shift(b_.onFirst(p.x(), p.y()), p.y(), yaw);
}

LeakRoutes BrokenLeaks::routes(Point base, double from, double yaw) const {
    const double H = kind_.height;
    const double W = kind_.width;
    const double f = from - base.x;
    const double ground = 0.5 - H;
    auto hw = [&](double y) { return kind_.half(y, {0, 0}); };
    auto side = [](double x) { return x >= 0 ? 1.0 : -1.0; };
    LeakRoutes routes;

    // Down the middle of the gap of the break line that faces the viewer more.
    const Polyline& line =
        facing(b_.split.front().x(), yaw) >= facing(b_.back.front().x(), yaw) ? b_.split : b_.back;
    Polyline gap;
    for (const QPointF p : line) {
        if (!(p.y() > -H && p.y() < -1)) continue;
        const double mid = 0.5 * (b_.shift(true, p.y(), yaw) + b_.shift(false, p.y(), yaw));
        gap.push_back({hw(p.y()) * seen(p.x(), yaw) + mid, p.y()});
    }
    if (!gap.empty()) {
        const double last = gap.back().x();
        LeakRoute crack{.pts = {{f, -1}, {gap.front().x(), -1}}};
        crack.pts.insert(crack.pts.end(), gap.begin(), gap.end());
        crack.pts.push_back({last + 2 * side(last), ground});
        crack.pts.push_back({last + 6 * side(last), ground});
        crack.hiddenTo = facing(line.front().x(), yaw) < 0.15 ? kHidden : 0;
        routes.push_back(std::move(crack));
    }

    // Over the broken edge where it faces the viewer most, and down the outside of the wall.
    if (!b_.edge.empty()) {
        const QPointF E = most(b_.edge, [&](QPointF p) { return facing(p.x(), yaw); });
        const double sigma = seen(E.x(), yaw);
        const double rb = W / 2 - 9 + 7 * std::clamp((H + E.y()) / (H - 4), 0.0, 1.0);
        auto outside = [&](double y, double off) {
            return QPointF(sigma * (hw(y) + off) + shiftAt({E.x(), y}, yaw), y);
        };
        LeakRoute over{.pts = {{(f + sigma * rb) / 2, -1}, {sigma * rb, E.y() + 1}, outside(E.y() - 1, 0.3)}};
        for (const double t : {0.25, 0.5, 0.75, 1.0}) {
            const double y = (E.y() - 3) - t * (E.y() - 3 + H - 0.5);
            over.pts.push_back(outside(y, 0.8));
        }
        over.hiddenTo = facing(E.x(), yaw) < 0.15 ? kHidden : 0;
        routes.push_back(std::move(over));
    }

    // Inside the pot, unseen, to the base crack that faces the viewer, and out onto the ground.
    if (!exits_.empty()) {
        const QPointF X = most(exits_, [&](QPointF p) { return facing(p.x(), yaw); });
        if (facing(X.x(), yaw) > 0.15) {
            const double x = seen(X.x(), yaw) * (hw(X.y()) + 0.6) + shiftAt(X, yaw);
            const double sg = side(x);
            LeakRoute drip{.pts = {{f, -1}, {x, X.y()}, {x + 1.5 * sg, X.y() - 3}, {x + 2 * sg, ground}},
                           .hiddenTo = std::hypot(x - f, X.y() + 1)};
            routes.push_back(std::move(drip));
        }
    }

    for (LeakRoute& route : routes)
        for (QPointF& p : route.pts) p += QPointF(base.x, base.y);
    return routes;
}

}  // namespace verdany
