#pragma once

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

// How the garden view shows the model: a model point p lands at pan + zoom × p in the view (both y up,
// origin at the lower left of the screen). The zoom runs from 1 to 8 and the pan keeps the zoomed
// screen covering the whole view, so at zoom 1 the pan is always (0, 0).
struct GardenViewport {
    static constexpr double maxZoom = 8;

    Size screen;
    double zoom = 1;
    Point pan;

    Point toView(Point model) const { return {pan.x + zoom * model.x, pan.y + zoom * model.y}; }
    Point toModel(Point view) const { return {(view.x - pan.x) / zoom, (view.y - pan.y) / zoom}; }
    Rect toView(const Rect& model) const {
        return {model.x * zoom + pan.x, model.y * zoom + pan.y, model.width * zoom, model.height * zoom};
    }

    friend bool operator==(const GardenViewport&, const GardenViewport&) = default;
};

// A zoom the view may take: at most 8, at least 1, and anything below 1.01 snaps to 1.
double clampZoom(double zoom);
// The viewport with its pan pulled back inside [screen × (1 − zoom), 0] on each axis.
GardenViewport clampedPan(GardenViewport viewport);
// The viewport zoomed to `zoom` (clamped) about the view point `at`, which keeps showing the same model
// point, then with its pan clamped.
GardenViewport zoomedAt(const GardenViewport& viewport, double zoom, Point at);

// One turn of a wheel or swipe of a touchpad, as the view receives it. Precise deltas are the
// touchpad's pixels; otherwise the deltas count wheel notches. `zoomKey` is the modifier that makes a
// touchpad zoom instead of pan.
struct WheelStep {
    bool precise = false;
    double deltaX = 0;
    double deltaY = 0;
    bool zoomKey = false;
};

// What a wheel step at the view point `at` does: a wheel, or a swipe with the zoom key, zooms by 1.12 to
// the power of the notches (a precise delta counts 40 pixels a notch) about `at`; a plain swipe pans
// (x with the swipe, y against it, as the view is y up).
GardenViewport afterWheel(const GardenViewport& viewport, const WheelStep& step, Point at);

// The alpha of the black that dims the desktop behind the garden: 0.25, or 0.45 zoomed in, plus 0.25
// while plant time is held.
double dimAlpha(double zoom, bool timeStopped);
// The contents-scale multiplier of the overlays and pot pictures for a zoom: 1, 2, 4 or 8, so that
// they are drawn again only when the zoom crosses 1, 2 or 4.
double sharpnessStep(double zoom);

}  // namespace verdany
