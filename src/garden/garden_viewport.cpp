/*
 * Pure arithmetic on viewport values: zooming and panning each change a copy and pass it through
 * clampedPan, so a caller must store the result.
 */
#include "garden/garden_viewport.h"

#include <algorithm>
#include <cmath>

namespace verdany {

double clampZoom(double zoom) {
    // The negated test also sends NaN to 1.
    if (!(zoom > 1)) return 1;
    if (zoom > GardenViewport::maxZoom) return GardenViewport::maxZoom;
    return zoom < 1.01 ? 1 : zoom;
}

GardenViewport clampedPan(GardenViewport viewport) {
    const double minX = viewport.screen.width * (1 - viewport.zoom);
    const double minY = viewport.screen.height * (1 - viewport.zoom);
    // At width 1000 and zoom 2 the pan stays within -1000 to 0; the inner min keeps clamp's bounds
    // ordered if zoom is below 1.
    viewport.pan.x = std::clamp(viewport.pan.x, std::min(minX, 0.0), 0.0);
    viewport.pan.y = std::clamp(viewport.pan.y, std::min(minY, 0.0), 0.0);
    return viewport;
}

GardenViewport zoomedAt(const GardenViewport& viewport, double zoom, Point at) {
    const double z = clampZoom(zoom);
    GardenViewport next = viewport;
    // Uses the clamped z, so pushing past a zoom limit adds no drift. With at.x 100, pan 0 and
    // zoom 1 to 2, the pan becomes -100 and model x 100 stays at 100.
    next.pan = {at.x - (at.x - viewport.pan.x) / viewport.zoom * z,
                at.y - (at.y - viewport.pan.y) / viewport.zoom * z};
    next.zoom = z;
    return clampedPan(next);
}

GardenViewport afterWheel(const GardenViewport& viewport, const WheelStep& step, Point at) {
    if (!step.precise || step.zoomKey) {
        // A precise delta of 80 makes 2 notches, a factor of about 1.25.
        const double notches = step.precise ? step.deltaY / 40 : step.deltaY;
        return zoomedAt(viewport, viewport.zoom * std::pow(1.12, notches), at);
    }
    GardenViewport next = viewport;
    next.pan.x += step.deltaX;
    next.pan.y -= step.deltaY;
    return clampedPan(next);
}

double dimAlpha(double zoom, bool timeStopped) {
    return (zoom > 1 ? 0.45 : 0.25) + (timeStopped ? 0.25 : 0);
}

double sharpnessStep(double zoom) {
    if (zoom <= 1) return 1;
    if (zoom <= 2) return 2;
    if (zoom <= 4) return 4;
    return 8;
}

}  // namespace verdany
