/*
 * Turns a plant's main axis into thick line segments and uses them, with the pot rectangles, to
 * decide what a press takes. trunkSegments supplies the stretches; trunkZone and plantZone make
 * outline paths of them, while grabAt measures distances to such stretches directly. The two
 * routes share trunkReach and the margins of 6 points round a bare root ball and 10 round a pot,
 * so a margin changed in one has to change in the other. Nothing here keeps state.
 */
#include "garden/hit_zones.h"

#include <algorithm>
#include <cmath>

#include <QPainterPathStroker>

#include "core/growth_model.h"

namespace verdany {
namespace {

constexpr double kTrunkBudget = 110;

QRectF toQRectF(const Rect& r) {
    return {r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY()};
}

}  // namespace

double trunkReach(const TrunkSegment& segment) {
    // The floor holds up to a width of 16, where 8 + 14 = 22; a width of 40 reaches 34.
    return std::max(22.0, segment.width / 2 + 14);
}

double distanceToSegment(Point p, const TrunkSegment& segment) {
    const double dx = segment.b.x - segment.a.x;
    const double dy = segment.b.y - segment.a.y;
    const double length2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero, so t stays 0 and the distance is measured to
    // its point a.
    double t = length2 > 0 ? ((p.x - segment.a.x) * dx + (p.y - segment.a.y) * dy) / length2 : 0;
    // Past an end the nearest point is that end: from (13, 4) to the segment (0, 0)-(10, 0), t
    // falls from 1.3 to 1 and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (segment.a.x + t * dx), p.y - (segment.a.y + t * dy));
}

std::vector<TrunkSegment> trunkSegments(const GrowthModel& model) {
    std::vector<TrunkSegment> segments;
    const auto count = static_cast<int64_t>(model.nodes.size());
    if (count == 0 || model.nodes[0].removed) return segments;
    double budget = kTrunkBudget;
    int64_t index = 0;
    while (true) {
        const Node& node = model.nodes[index];
        const double length = std::hypot(node.pos.x - node.start.x, node.pos.y - node.start.y);
        // The fraction of this internode that the budget still covers: after one of 80 points, 30
        // remain, so a next one of 50 is cut at 0.6. One without length is kept whole.
        const double f = length > 0 ? std::min(budget / length, 1.0) : 1.0;
        segments.push_back(
            {node.start,
             {node.start.x + (node.pos.x - node.start.x) * f, node.start.y + (node.pos.y - node.start.y) * f},
             node.width});
        if (!node.axisChild || *node.axisChild < 0 || *node.axisChild >= count) break;
        if (model.nodes[*node.axisChild].removed) break;
        budget -= length;
        if (!(budget > 0)) break;
        index = *node.axisChild;
    }
    return segments;
}

Rect grownBy(const Rect& r, double d) {
    return {r.minX() - d, r.minY() - d, r.width + 2 * d, r.height + 2 * d};
}

bool rectContains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

QPainterPath roundedPath(const Rect& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(toQRectF(r), radius, radius);
    return path;
}

std::optional<QPainterPath> trunkZone(std::span<const TrunkSegment> segments, bool potless,
                                      const Rect& potRect) {
    if (segments.empty()) return std::nullopt;
    QPainterPath line(QPointF(segments.front().a.x, segments.front().a.y));
    double reach = 0;
    for (const TrunkSegment& segment : segments) {
        line.lineTo(segment.b.x, segment.b.y);
        // A stroke has a single width, so the widest reach serves the whole line; at a thinner
        // stretch the path can be wider than what grabAt accepts.
        reach = std::max(reach, trunkReach(segment));
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2 * reach);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(1);
    QPainterPath zone = stroker.createStroke(line).simplified();
    zone.setFillRule(Qt::WindingFill);
    if (potless) zone = zone.united(roundedPath(grownBy(potRect, 6), 8));
    return zone;
}

std::optional<QPainterPath> plantZone(std::span<const TrunkSegment> segments, bool potless,
                                      const Rect& potRect) {
    std::optional<QPainterPath> zone = trunkZone(segments, potless, potRect);
    if (zone && !potless) zone = zone->subtracted(roundedPath(grownBy(potRect, 10), 10));
    return zone;
}

std::optional<Grab> grabAt(Point p, std::span<const GrabPlant> plants, std::span<const Rect> pots) {
    std::optional<size_t> candidate;
    for (size_t k = plants.size(); k-- > 0;) {
        const GrabPlant& plant = plants[k];
        if (plant.potless && rectContains(grownBy(plant.potRect, 6), p)) {
            candidate = k;
            break;
        }
        // Without this limit the round reach of the lowest stretch, at least 22 points, would
        // spread down over the plant's own pot.
        const bool onTrunk = p.y >= plant.base.y - 6 &&
                             std::any_of(plant.trunk.begin(), plant.trunk.end(), [&](const auto& s) {
                                 return distanceToSegment(p, s) <= trunkReach(s);
                             });
        if (onTrunk) {
            candidate = k;
            break;
        }
        // Asked after the trunk, so where the two overlap the trunk wins. Returning here also
        // means that no empty pot is considered.
        if (!plant.potless && rectContains(grownBy(plant.potRect, 10), p)) return Grab{Grab::Kind::pot, k};
    }
    for (size_t k = pots.size(); k-- > 0;) {
        if (!rectContains(grownBy(pots[k], 10), p)) continue;
        if (!candidate) return Grab{Grab::Kind::emptyPot, k};
        const GrabPlant& plant = plants[*candidate];
        if (!plant.potless || rectContains(grownBy(plant.potRect, 6), p))
            return Grab{Grab::Kind::trunk, *candidate};
        return Grab{Grab::Kind::emptyPot, k};
    }
    if (candidate) return Grab{Grab::Kind::trunk, *candidate};
    return std::nullopt;
}

}  // namespace verdany
