/*
 * Wraps the flat break around a cylinder and lets the two halves lean apart. The constructor lays
 * down every line once, and the const methods only read them. onFirst picks the piece at a skin
 * point by asking `at` for both break lines at that height; lean and direction then say how far
 * and which way that piece moves, as seen from the viewer in shift and in space in leaned.
 */
#include "pots/broken_round.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

// fmod keeps the sign of `v`, so negatives are lifted by one turn: -1 with C = 10 gives 9.
double wrapped(double v, double C) {
    const double m = std::fmod(v, C);
    return m < 0 ? m + C : m;
}

}  // namespace

BrokenRound::BrokenRound(const PotKind& kind, int64_t seed, WearRNG& rng) {
    const double W = kind.width;
    const double H = kind.height;
    const Point origin{0, 0};
    Rs = W / 2;
    C = 2 * M_PI * Rs;
    yBot = -H;
    d = brokenShapeD(kind, origin, seed, rng);
    auto onSkin = [&](QPointF p) {
        const double half = kind.half(std::min(p.y(), 2.0), origin);
        // The clamp keeps asin defined for points beyond the wall. A point halfway to the wall
        // lands at Rs * pi / 6.
        const double q = std::clamp(half > 1 ? p.x() / half : p.x(), -1.0, 1.0);
        return QPointF(Rs * std::asin(q), p.y());
    };
    for (const QPointF p : d.line) split.push_back(onSkin(p));

    const double backS = C / 2 + split[0].x();
    const double endJitter = rng.r(-4, 4);
    back = jagged({backS, 8}, {backS + endJitter, -4 - H}, 9, 2.2, rng);

    for (size_t i = 1; i < d.cross.size(); ++i) {
        const QPointF p = d.cross[i];
        // Points outside the silhouette have no place on the front; the crack goes on around the
        // side from the last one kept.
        if (std::fabs(p.x()) < kind.half(p.y(), origin)) edge.push_back(onSkin(p));
    }
    const double crossY = d.cross.back().y();
    // 0.35 to 0.7 radians past the quarter turn, so the break ends behind the visible side.
    const double ue = Rs * d.side * (M_PI / 2 + rng.r(0.35, 0.7));
    const QPointF from = edge.empty() ? QPointF(Rs * d.side * M_PI / 2, crossY) : edge.back();
    const double ueY = crossY + rng.r(-3, 3);
    const Polyline around = jagged(from, {ue, ueY}, 7, 1.8, rng);
    const double riseWidth = rng.r(2, 8);
    rise = jagged({ue, around.back().y()}, {ue + d.side * riseWidth, 10}, 6, 1.8, rng);
    edge.insert(edge.end(), around.begin() + 1, around.end());
}

double BrokenRound::at(const Polyline& line, double y) {
    // An empty line has no s; the pot's own lines never are.
    if (line.empty()) return 0;
    if (y >= line.front().y()) return line.front().x();
    for (size_t k = 1; k < line.size(); ++k) {
        // Relies on descending y: the first point at or below `y` closes the segment. Between (2,
        // 0) and (4, -10), y = -5 gives 3.
        if (y < line[k].y()) continue;
        const QPointF a = line[k - 1];
        const QPointF b = line[k];
        const double t = (a.y() - y) / std::max(a.y() - b.y(), 1e-6);
        return a.x() + (b.x() - a.x()) * t;
    }
    return line.back().x();
}

bool BrokenRound::onFirst(double s, double y) const {
    const double u = at(split, y);
    // Measuring from the front break makes the test hold across the seam. With C = 100 and breaks
    // at 5 and 55 the gap is 50; s = 95 is 90 away and so outside that arc.
    const double gap = wrapped(at(back, y) - u, C);
    return (wrapped(s - u, C) < gap) == (d.side > 0);
}

double BrokenRound::direction(bool first) const {
    // Each piece leans a quarter turn from the front break, in opposite directions.
    const double facing = split.front().x() / Rs;
    return first ? facing + d.side * M_PI / 2 : facing - d.side * M_PI / 2;
}

double BrokenRound::lean(bool first, double y) const {
    // Even the bottom shifts, by 2 or 1.5. With a = 0.12 and 50 above the bottom, the pieces move
    // 8 and 5.1.
    const double h = std::max(y - yBot, 0.0);
    return first ? d.a * h + 2 : 0.6 * d.a * h + 1.5;
}

double BrokenRound::shift(bool first, double y, double yaw) const {
    return lean(first, y) * std::sin(direction(first) - yaw);
}

Root3D BrokenRound::leaned(Root3D root) const {
    if (root.pts.empty()) return root;
    const Vec3 head = root.pts.front();
    // The first point decides for the whole root, so one that crosses a break is not torn apart.
    const bool first = onFirst(std::atan2(head.x, head.z) * Rs, head.y);
    const double theta = direction(first);
    // Points above the rim move as the rim does.
    auto move = [&](Vec3& p) {
        const double m = lean(first, std::min(p.y, 0.0));
        p.x += std::sin(theta) * m;
        p.z += std::cos(theta) * m;
    };
    for (Vec3& p : root.pts) move(p);
    if (root.start) move(root.start->p);
    return root;
}

}  // namespace verdany
