/*
 * Turns the plan's extents into the rectangle of desktop a frame shows and its scale. The content
 * box is chosen first, then rebuilt around a fixed base for a still plant, widened by the margin,
 * stretched to the frame's aspect and finally zoomed and moved. Each step works on the result of
 * the one before, so their order matters.
 */
#include "timelapse/framing.h"

#include <algorithm>

namespace verdany {

namespace {

// The camera's yaw for a solid plant, or none when the camera follows the history or turns round.
std::optional<double> cameraYaw(const TimeLapseOptions::Side& side, const TimeLapsePlan& plan) {
    using Kind = TimeLapseOptions::Side::Kind;
    switch (side.kind) {
        case Kind::fixed:
            return side.angle;
        case Kind::current:
            return plan.last ? std::optional(plan.last->model.viewAngle) : std::nullopt;
        case Kind::history:
        case Kind::orbit:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Framing framing(const TimeLapseOptions& options, const TimeLapsePlan& plan) {
    const auto [w, h] = options.pixelSize();
    const double W = double(w), H = double(h);
    Rect box = plan.box;
    Rect rel = plan.rel;
    double r = plan.widest.midX;
    Size screen = plan.screen;
    Framing f;

    const bool solid = plan.solid && plan.last && plan.last->model.species.solid && !options.flat2D;
    if (solid) {
        const SolidExtent::Span span = plan.solid->span(cameraYaw(options.side, plan));
        // Only the horizontal reach depends on the camera's side; the vertical extents stay those
        // of the plan.
        box = Rect{span.abs.lo, box.minY(), span.abs.hi - span.abs.lo, box.height};
        rel = Rect{span.rel.lo, rel.minY(), span.rel.hi - span.rel.lo, rel.height};
        r = span.widest.midX;
    }

    if (options.still) {
        const Point anchor = options.atCurrentPlace ? plan.lastBase : plan.firstBase;
        const double baseX = std::max(anchor.x, 100 - rel.minX());
        const double baseY = std::max(anchor.y, 100 - rel.minY());
        // The larger reach on either side of `r` is used for both, which centres the box on it:
        // with `r` 10 and a reach from -50 to 90, half is 80 and the box 160 wide.
        const double half = std::max(r - rel.minX(), rel.maxX() - r);
        box = Rect{baseX + r - half, baseY + rel.minY(), 2 * half, rel.height};
        screen = Size{std::max(box.maxX() + 100, 400.0), std::max(box.maxY() + 100, 400.0)};
        if (solid) screen.width = std::max(screen.width, baseX + plan.solid->radius + 100);
        f.base = Point{baseX, baseY};
        f.shift = Shift{baseX - anchor.x, baseY - anchor.y};
    }

    const double m = options.margin * std::min(box.width, box.height);
    const Rect d{box.minX() - m, box.minY() - m, box.width + 2 * m, box.height + 2 * m};
    const double a = W / H;
    // The box only ever grows to meet the aspect, equally on both sides, so nothing is cropped:
    // 100 by 100 at aspect 2 becomes 200 by 100, starting 50 further left.
    if (a > d.width / d.height) {
        f.fitted = Rect{d.minX() + d.width / 2 - a * d.height / 2, d.minY(), a * d.height, d.height};
    } else {
        f.fitted = Rect{d.minX(), d.minY() - (d.width / a - d.height) / 2, d.width, d.width / a};
    }

    // The floor keeps the divisions below from meeting zero or a negative zoom.
    const double z = std::max(options.zoom, 0.05);
    const double viewW = f.fitted.width / z;
    const double viewH = f.fitted.height / z;
    // Zoom keeps the centre, and the offset is a fraction of the zoomed view: 0.1 across a view
    // 500 wide moves it 50 points towards smaller x.
    f.view =
        Rect{f.fitted.minX() + f.fitted.width / 2 - viewW / 2 - options.offset.dx * viewW,
             f.fitted.minY() + f.fitted.height / 2 - viewH / 2 - options.offset.dy * viewH, viewW, viewH};
    f.scale = W / viewW;
    f.screen = screen;
    return f;
}

}  // namespace verdany
