/*
 * Works out where a tool is at a moment of its appearance and paints it into one film frame.
 * draw() turns the frame index into seconds, asks pose() for the eased position and opacity, then
 * paints either the ring of discs or a sprite hung by its hot spot, with poured drops underneath.
 * A shot remembers nothing between frames: drawPour() rebuilds each drop from its release time by
 * calling pose() again for that moment, so frames can be drawn in any order.
 */
#include "timelapse/tool_shot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/smoothstep.h"

namespace verdany {

namespace {

double mix(double a, double b, double v) {
    return a + (b - a) * v;
}

}  // namespace

ToolPose ToolShot::pose(double t) const {
    const Key& last = keys.back();
    if (t >= last.t) {
        ToolPose p = last.pose;
        // Leaving is handled only once the last key is reached, so an earlier leaveAt has no
        // effect before then.
        if (leaveAt && t > *leaveAt) {
            const double s = smoothstep((t - *leaveAt) / exitTime);
            p.p = {p.p.x + away.dx * s, p.p.y + away.dy * s};
            if (kind != ToolKind::gardener) p.scale *= 1 - 0.15 * s;
            p.alpha *= 1 - s;
        }
        return p;
    }
    if (t <= keys.front().t) return keys.front().pose;
    // The first key strictly later than t. The returns above leave t strictly between the first
    // and last key, so this is neither begin nor end and the key before it exists. With shovel
    // keys at 0.2 and 0.3, t = 0.25 lies halfway between them.
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), t, [](double x, const Key& k) { return x < k.t; });
    const Key& k0 = *(after - 1);
    const Key& k1 = *after;
    const double v = smoothstep((t - k0.t) / std::max(k1.t - k0.t, 0.000001));
    ToolPose p{{mix(k0.pose.p.x, k1.pose.p.x, v), mix(k0.pose.p.y, k1.pose.p.y, v)},
               mix(k0.pose.angle, k1.pose.angle, v),
               mix(k0.pose.scale, k1.pose.scale, v),
               mix(k0.pose.alpha, k1.pose.alpha, v)};
    // Four full swings of up to 0.32 radians. The sine is zero at both ends of the window, so the
    // angle does not jump there; in a window from 1 to 2, t = 1.0625 gives the first peak.
    if (chop && chop->from < t && t < chop->to)
        p.angle += 0.32 * std::sin((t - chop->from) / (chop->to - chop->from) * 2 * std::numbers::pi * 4);
    return p;
}

void ToolShot::draw(BitmapContext& ctx, int64_t frame, int64_t fps, ToolSprites& sprites) const {
    const double t = double(frame - start) / double(fps);
    if (t < 0) return;
    const ToolPose p = pose(t);
    if (ring) {
        const std::vector<QImage>& discs = sprites.ring();
        if (discs.empty() || p.alpha <= 0.01) return;
        const double end = leaveAt.value_or(lastTime());
        // One and a half turns over the whole shot: with end + exitTime = 3, t = 1 is half a turn.
        // A shot without leaveAt keeps turning at the same rate past its last key.
        const double a = t / (end + exitTime) * 1.5 * 2 * std::numbers::pi;
        const double r = ring->radius * (0.7 + 0.3 * p.alpha);
        const double n = double(discs.size());
        ctx.save();
        ctx.setAlpha(p.alpha);
        for (size_t i = 0; i < discs.size(); ++i) {
            const double b = a + 2 * std::numbers::pi * double(i) / n;
            const QImage& disc = discs[i];
            const double x = ring->center.x + r * std::cos(b), y = ring->center.y + r * std::sin(b);
            ctx.drawImage(
                QRectF(x - disc.width() / 2.0, y - disc.height() / 2.0, disc.width(), disc.height()), disc);
        }
        ctx.restore();
        return;
    }
    // Comes before the opacity test so that drops already in the air keep falling after the tool
    // has faded, and before the sprite so that the tool covers them.
    if (pour) drawPour(ctx, t, sprites);
    if (p.alpha <= 0.01) return;
    std::optional<ToolSprites::Sprite> sprite;
    switch (kind) {
        case ToolKind::shears:
            sprite = sprites.shears();
            break;
        case ToolKind::axe:
            sprite = sprites.axe();
            break;
        case ToolKind::shovel:
            sprite = sprites.shovel();
            break;
        case ToolKind::water:
            sprite = sprites.drop();
            break;
        case ToolKind::feed:
            sprite = sprites.bag();
            break;
        case ToolKind::gardener:
            break;
    }
    if (!sprite) return;
    ctx.save();
    ctx.setAlpha(p.alpha);
    ctx.setHighQualityImages(true);
    ctx.translate(p.p.x, p.p.y);
    ctx.rotate(p.angle);
    ctx.scale(mirrored ? -p.scale : p.scale, p.scale);
    const double w = sprite->image.width(), h = sprite->image.height();
    // Puts the hot spot on the origin, the point that the turn and the mirroring leave in place. A
    // 40 by 30 image with hot (10, 5) starts at (-30, -20).
    ctx.drawImage(QRectF(-sprite->hot.dx - w / 2, -sprite->hot.dy - h / 2, w, h), sprite->image);
    ctx.restore();
}

void ToolShot::drawPour(BitmapContext& ctx, double t, ToolSprites& sprites) const {
    if (!pour) return;
    const bool water = kind == ToolKind::water;
    const double size = sprites.size;
    const double g = size * (water ? 0.07 : 0.05);
    const Shift spout = sprites.spout(kind);
    const double speed = 1.4 * size;
    const double gravity = 22 * size;
    ctx.save();
    ctx.setFillColor(water ? QColor::fromRgbF(0.36f, 0.64f, 0.95f, 0.95f)
                           : QColor::fromRgbF(0.42f, 0.30f, 0.18f, 0.95f));
    ctx.setStrokeColor(QColor::fromRgbF(1, 1, 1, 0.7f));
    ctx.setLineWidth(0.35 * g);
    const double until = std::min(pour->to, t);
    int64_t i = 0;
    // One drop every 0.04 s. The time is computed from the index rather than summed up, so
    // rounding errors do not build up.
    for (double e = pour->from; e < until; e = pour->from + 0.04 * double(++i)) {
        const ToolPose at = pose(e);
        const double w = spout.dx * at.scale * (mirrored ? -1 : 1);
        const double h = spout.dy * at.scale;
        const double lx = at.p.x + std::cos(at.angle) * w - std::sin(at.angle) * h;
        const double ly = at.p.y + std::sin(at.angle) * w + std::cos(at.angle) * h;
        // Out along the tool's own up axis, spread by -5 to 5 steps of 0.03 radians. The spread
        // depends only on i, so a drop keeps its course from frame to frame: i = 0 gives -0.15, i
        // = 1 gives -0.03.
        const double direction = at.angle + std::numbers::pi / 2 + double((37 * i) % 11 - 5) * 0.03;
        const double age = t - e;
        const double x = lx + age * speed * std::cos(direction);
        const double y = ly + age * speed * std::sin(direction) - 0.5 * gravity * age * age;
        // Skips rather than stops, because drops released later may still be above the rim.
        if (y <= rim) continue;
        const double radius = water ? g : g * (0.8 + 0.15 * double(i % 3));
        QPainterPath dot;
        dot.addEllipse(QPointF(x, y), radius, radius);
        ctx.fill(dot);
        ctx.stroke(dot);
    }
    ctx.restore();
}

ToolShot ToolShot::shovel(Point at, double size, double scale, int64_t start) {
    const double x = at.x, y = at.y, s = size, t = scale;
    const Point dig{x - 0.05 * s, y - 0.18 * s};
    ToolShot shot;
    shot.kind = ToolKind::shovel;
    shot.start = start;
    shot.keys = {{0, {{x + 1.6 * s, y + 1.2 * s}, 0, 1, 0}},
                 {0.2 * t, {{x, y}, 0, 1, 1}},
                 {0.3 * t, {dig, -0.3, 1, 1}},
                 {0.4 * t, {{x, y}, 0.15, 1, 1}},
                 {0.5 * t, {dig, -0.3, 1, 1}},
                 {0.6 * t, {{x, y}, 0, 1, 1}}};
    shot.away = {1.6 * s, 1.2 * s};
    shot.exitTime = 0.3 * t;
    // Equal to the last key's time, so the shovel leaves without a pause. With scale 2 it arrives
    // at 0.4 s, starts to leave at 1.2 s and takes 0.6 s to go.
    shot.leaveAt = 0.6 * t;
    return shot;
}

}  // namespace verdany
