/*
 * Turns the cuts made in a pause into one keyframed tool shot and tells on which frame each piece
 * drops. flatSpot and solidSpot turn a cut into frame pixels; cutShot asks for that place through
 * the Spot it is given. It starts from a pose that takeParked finds, and asks chained whether to
 * leave its own shot parked in turn. Key times are seconds stretched by pace_.toolScale, while
 * drops are frames counted from the start of the pause.
 */
#include "timelapse/cut_shots.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/growth_model.h"
#include "timelapse/film_rounding.h"

namespace verdany {

double easedPassage(double target) {
    double lo = 0, hi = 1;
    for (int k = 0; k < 20; ++k) {
        const double mid = (lo + hi) / 2;
        // The curve rises steadily from 0 to 1, so halving closes in on the one crossing, to
        // within about a millionth. A target of 0.1 gives about 0.196.
        if (mid * mid * (3 - 2 * mid) < target)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

Point CutShots::framePoint(Point p) const {
    return {(p.x - framing_.view.minX()) * framing_.scale, (p.y - framing_.view.minY()) * framing_.scale};
}

Point CutShots::flatSpot(const FoundCut& cut) const {
    return framePoint(cut.point);
}

Point CutShots::solidSpot(const FoundCut& cut, Point base, double yaw) const {
    // Turns the cut about the vertical line through `base`, so its height stays: yaw 0 gives
    // point3.x, a quarter turn base.x - point3.z. solidFallingPiece computes its pivot the same
    // way, and the two must agree for the tool to meet the piece.
    const double x = base.x + std::cos(yaw) * (cut.point3.x - base.x) - std::sin(yaw) * cut.point3.z;
    return framePoint({x, cut.point3.y});
}

std::optional<ToolPose> CutShots::takeParked(ToolKind kind, std::vector<ToolShot>& shots) {
    const auto parked = std::find_if(shots.begin(), shots.end(),
                                     [&](const ToolShot& s) { return s.kind == kind && !s.leaveAt; });
    if (parked == shots.end()) return std::nullopt;
    // The pose is copied before the erase destroys it. Removing the old shot keeps the tool from
    // appearing twice. A parked shot needs at least one key.
    const ToolPose pose = parked->keys.back().pose;
    shots.erase(parked);
    return pose;
}

bool CutShots::chained(size_t position, ToolKind tool) const {
    for (size_t i = position + 1; i < plan_.files.size(); ++i) {
        const HistoryFile& file = plan_.files[i];
        if (file.kind == HistoryKind::beforeCut) continue;
        // The first file that is not a before-cut one decides: a growth step or a cut without a
        // pause ends the chain.
        if (file.kind != HistoryKind::afterCut || !pace_.pauses.contains(file.seq)) return false;
        const auto pause = plan_.pauses.find(file.seq);
        return pause != plan_.pauses.end() && pause->second.tool == tool;
    }
    return false;
}

std::vector<int64_t> CutShots::cutShot(ToolKind tool, const std::vector<FoundCut>& cuts, int64_t n,
                                       const GrowthModel& before, const PotKind& pot, size_t position,
                                       const Spot& spot, FilmScene& scene) const {
    // Pieces leave at the end of the pause unless a tool sets an earlier frame; only the axe does.
    std::vector<int64_t> drops(cuts.size(), n);
    if (cuts.empty()) return drops;
    const double s = pace_.toolScale;
    const int64_t written = scene.written;
    const Point base = framePoint(before.base);
    ToolShot shot;
    shot.kind = tool;
    shot.start = written;
    switch (tool) {
        case ToolKind::shears: {
            const Point at = spot(cuts.front(), written + n);
            const double vx = at.x - base.x, vy = at.y - base.y;
            const double d = std::hypot(vx, vy);
            // The shears come from the side away from the base, leaning upwards. A cut level with
            // the base on its right gives (1, 0.6), normalised to about (0.86, 0.51). Within a
            // pixel of the base there is no usable direction, so the right is taken.
            Point u = d > 1 ? Point{vx / d, vy / d + 0.6} : Point{1, 0.6};
            const double length = std::hypot(u.x, u.y);
            u = {u.x / length, u.y / length};
            const Point approach{at.x + u.x * 2.2 * size_, at.y + u.y * 2.2 * size_};
            const ToolPose first =
                takeParked(ToolKind::shears, scene.shots).value_or(ToolPose{approach, 0, 1, 0});
            shot.keys = {{0, first}, {0.25 * s, {at, 0, 1, 1}}, {0.4 * s, {at, 0, 0.84, 1}}};
            shot.away = {approach.x - at.x, approach.y - at.y};
            shot.exitTime = 0.3 * s;
            // Without leaveAt the shot stays parked, which is how takeParked recognises it for the
            // next cut.
            if (!chained(position, ToolKind::shears)) shot.leaveAt = shot.lastTime();
            break;
        }
        case ToolKind::axe: {
            std::vector<Point> points;
            for (const FoundCut& cut : cuts) points.push_back(spot(cut, written + n / 2));
            const Point dir = lineDirection(points);
            std::vector<size_t> order(cuts.size());
            std::iota(order.begin(), order.end(), 0);
            // Orders the cuts by how far along the stroke they lie; stable, so cuts at the same
            // distance keep their order.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return dir.x * points[a].x + dir.y * points[a].y < dir.x * points[b].x + dir.y * points[b].y;
            });
            const Point firstPoint = points[order.front()], lastPoint = points[order.back()];
            // The stroke starts 0.3 tool sizes before the first cut and ends as far past the last.
            const Point from{firstPoint.x - dir.x * 0.3 * size_, firstPoint.y - dir.y * 0.3 * size_};
            const Point to{lastPoint.x + dir.x * 0.3 * size_, lastPoint.y + dir.y * 0.3 * size_};
            const ToolPose first =
                takeParked(ToolKind::axe, scene.shots)
                    .value_or(ToolPose{
                        {from.x - dir.x * 1.6 * size_, from.y - dir.y * 1.6 * size_ + 0.6 * size_}, 0, 1, 0});
            shot.keys = {{0, first}, {0.2 * s, {from, 0, 1, 1}}, {0.65 * s, {to, 0, 1, 1}}};
            shot.away = {1.6 * dir.x * size_, size_ + 1.6 * dir.y * size_};
            shot.exitTime = 0.3 * s;
            if (!chained(position, ToolKind::axe)) shot.leaveAt = 0.65 * s;
            shot.chop = ToolShot::Window{0.2 * s, 0.65 * s};
            const double length = std::hypot(to.x - from.x, to.y - from.y);
            for (size_t k : order) {
                const Point p = points[k];
                const double target =
                    length > 0 ? (dir.x * (p.x - from.x) + dir.y * (p.y - from.y)) / length : 0.5;
                // Turns the cut's share of the stroke into the time the eased axe gets there.
                // Halfway, with s = 1, that is 0.2 + 0.45 × 0.5 = 0.425 s, or frame 13 at 30
                // frames a second; a shorter pause caps it at n.
                const double time = 0.2 * s + (0.65 * s - 0.2 * s) * easedPassage(target);
                drops[k] = std::min(n, roundedFrames(time * double(fps_)));
            }
            break;
        }
        case ToolKind::gardener: {
            const Point centre = framePoint({before.base.x, before.base.y + 37.8});
            shot.keys = {{0, {centre, 0, 1, 0}}, {0.25 * s, {centre, 0, 1, 1}}, {0.8 * s, {centre, 0, 1, 1}}};
            shot.exitTime = 0.8 * s;
            shot.leaveAt = 0.8 * s;
            // A pot 100 points wide gives a radius of 75 points, one 70 wide the minimum of 60,
            // both then scaled to pixels.
            shot.ring = ToolShot::Ring{centre, framing_.scale * std::max(0.75 * pot.width, 60.0)};
            break;
        }
        // These tools make no cuts, so the scene gets no shot.
        case ToolKind::shovel:
        case ToolKind::water:
        case ToolKind::feed:
            return drops;
    }
    scene.shots.push_back(std::move(shot));
    return drops;
}

}  // namespace verdany
