/*
 * Looks for cuts on plant models without changing them. `findCut` tests a point and `findSawCuts`
 * a polyline, and both build their results with `cutTargetAt`; `addPiece` turns such a target into
 * outline strokes. An internode is the straight line from a node's `start` to its `pos`, and nodes
 * are named by index, so a target fits only the node list it was found in.
 */
#include "garden/cut_search.h"

#include <algorithm>
#include <cmath>

#include "core/growth_model.h"
#include "core/shears_hit.h"

namespace verdany {
namespace {

// An axis-aligned box of two points.
struct Box {
    double x0, y0, x1, y1;
    static Box of(Point a, Point b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Boxes that merely touch count as meeting, so upright or level lines, whose boxes have no
    // area, are not lost.
    bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    Box united(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

struct Segment {
    Point a;
    // The step from `a` to the segment's end, not the end itself.
    Point e;
    Box box;
};

bool carriesRosetteLeaf(const Node& node) {
    return node.yuccaLeaf.has_value();
}

// Widths that round to the same half unit share a path: 1.3 and 1.6 both give 3.
int strokeKey(double width) {
    return static_cast<int>(std::round(width * 2));
}

}  // namespace

// `node` must be a valid index; it is not tested here, so callers do that first.
CutTarget cutTargetAt(const GrowthModel& model, int64_t node, double t) {
    const Node& n = model.nodes[static_cast<size_t>(node)];
    // Keeps the cut off both ends of the internode: t = 0.02 becomes 0.1, which from x 10 to x 20
    // puts the cut at 11.
    const double kept = std::clamp(t, 0.1, 0.95);
    return {.node = node,
            .id = n.id,
            .t = kept,
            .point = {n.start.x + kept * (n.pos.x - n.start.x), n.start.y + kept * (n.pos.y - n.start.y)},
            .isProtected = model.isProtected(node)};
}

std::optional<PlantCut> findCut(std::span<const GrowthModel* const> plants, Point at, double zoom,
                                bool noLeaves) {
    std::optional<std::pair<size_t, ShearsHit>> top;
    std::optional<std::pair<size_t, ShearsHit>> nearest;
    for (size_t i = 0; i < plants.size(); ++i) {
        // The reaches are screen distances turned into model units: at zoom 2, 8 becomes 4 and 3
        // becomes 1.5. `zoom` must be above zero.
        const ShearsHits hits = plants[i]->shearsHits(at, 8 / zoom, 3 / zoom, noLeaves);
        // Overwriting is intended: the list runs back to front, so the last hit is the frontmost
        // plant.
        if (hits.top) top = {i, *hits.top};
        if (hits.near && (!nearest || hits.near->distance < nearest->second.distance))
            nearest = {i, *hits.near};
    }
    const std::optional<std::pair<size_t, ShearsHit>>& chosen = top ? top : nearest;
    if (!chosen) return std::nullopt;
    const GrowthModel& model = *plants[chosen->first];
    const int64_t node = chosen->second.node;
    if (node < 0 || node >= std::ssize(model.nodes)) return std::nullopt;
    return PlantCut{chosen->first, cutTargetAt(model, node, chosen->second.t)};
}

std::vector<PlantCuts> findSawCuts(std::span<const GrowthModel* const> plants, std::span<const Point> line,
                                   bool noLeaves) {
    std::vector<PlantCuts> result;
    if (line.size() < 2) return result;
    std::vector<Segment> segments;
    for (size_t i = 1; i < line.size(); ++i) {
        const Point a = line[i - 1], b = line[i];
        // A step this short has no dependable direction to cross with.
        if (std::hypot(b.x - a.x, b.y - a.y) <= 0.01) continue;
        segments.push_back({a, {b.x - a.x, b.y - a.y}, Box::of(a, b)});
    }
    if (segments.empty()) return result;
    // One box around the whole line lets most distant internodes be skipped before the segments
    // are tried singly.
    Box lineBox = segments.front().box;
    for (const Segment& s : segments) lineBox = lineBox.united(s.box);

    // The test comes before the decrement, so the unsigned index visits 0 and then stops.
    for (size_t k = plants.size(); k-- > 0;) {
        const GrowthModel& model = *plants[k];
        const auto& nodes = model.nodes;
        // The smallest t of every node the line crosses.
        std::vector<std::optional<double>> hit(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            if (n.removed || (noLeaves && carriesRosetteLeaf(n))) continue;
            const Box nodeBox = Box::of(n.start, n.pos);
            if (!nodeBox.meets(lineBox)) continue;
            const Point d{n.pos.x - n.start.x, n.pos.y - n.start.y};
            for (const Segment& s : segments) {
                if (!s.box.meets(nodeBox)) continue;
                // Zero when the two lines are parallel or the internode has no length; neither has
                // a single crossing point.
                const double den = d.x * s.e.y - d.y * s.e.x;
                if (std::abs(den) <= 1e-9) continue;
                const double X = s.a.x - n.start.x, Y = s.a.y - n.start.y;
                // t runs along the internode and u along the segment. An internode from 0, 0 to 0,
                // 10 and a segment from -5, 4 to 5, 4 give den = -100, t = 0.4 and u = 0.5, a
                // crossing.
                const double t = (s.e.y * X - s.e.x * Y) / den;
                const double u = (d.y * X - d.x * Y) / den;
                if (t < 0 || t > 1 || u < 0 || u > 1) continue;
                if (!hit[i] || t < *hit[i]) hit[i] = t;
            }
            // A protected hit is erased before the parent search below. If it stayed, a line
            // through the trunk would count as a cut there and suppress the cuts on the branches
            // it bears.
            if (hit[i] && model.isProtected(static_cast<int64_t>(i))) hit[i].reset();
        }
        PlantCuts cuts{.plant = k, .targets = {}};
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!hit[i]) continue;
            // A branch is cut once, at its crossing nearest to the root.
            bool below = false;
            std::optional<int64_t> p = nodes[i].parent;
            // Climbs towards the root until an ancestor with a hit turns up, which needs the hits
            // of all nodes, hence the separate pass. The range test ends the climb at an invalid
            // parent index.
            while (p && *p >= 0 && *p < std::ssize(nodes) && !below) {
                below = hit[static_cast<size_t>(*p)].has_value();
                p = nodes[static_cast<size_t>(*p)].parent;
            }
            if (below) continue;
            CutTarget target = cutTargetAt(model, static_cast<int64_t>(i), *hit[i]);
            target.isProtected = false;
            cuts.targets.push_back(target);
        }
        if (!cuts.targets.empty()) result.push_back(std::move(cuts));
    }
    return result;
}

void addPiece(const GrowthModel& model, const CutTarget& target, PieceStrokes& strokes, bool noLeaves) {
    if (target.node < 0 || target.node >= std::ssize(model.nodes)) return;
    for (int64_t i : model.subtree(target.node)) {
        const Node& n = model.nodes[static_cast<size_t>(i)];
        // The target itself is drawn even if it carries a rosette leaf; only the nodes beyond it
        // are filtered.
        if (i != target.node && noLeaves && carriesRosetteLeaf(n)) continue;
        const Point from = i == target.node ? target.point : n.start;
        // The path is created on first use, and repeated calls add to it, so several pieces can
        // share one set of strokes.
        QPainterPath& path = strokes[strokeKey(n.width)];
        path.moveTo(from.x, from.y);
        path.lineTo(n.pos.x, n.pos.y);
    }
}

}  // namespace verdany
