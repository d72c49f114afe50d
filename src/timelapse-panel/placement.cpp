/*
 * Works out where the plant sits in the film's picture and how a drag, zoom or scroll changes
 * that. An absent place is read as the default one, and each changed place goes through
 * `choice_rules::kept`, whose result is handed back.
 */
#include "timelapse-panel/placement.h"

#include <algorithm>
#include <cmath>

#include "timelapse-panel/choice_rules.h"

namespace verdany::placement {

Size framePoints(const std::string& format) {
    if (format == "16:9") return {1920, 1080};
    if (format == "1:1") return {1080, 1080};
    return {1080, 1920};
}

double shownScale(Size bounds, Size picture) {
    if (picture.width <= 0 || picture.height <= 0) return 1;
    // The tighter side decides and 1 forbids enlarging: 1080 × 1920 in 400 × 600 gives 0.3125.
    return std::min({bounds.height / picture.height, bounds.width / picture.width, 1.0});
}

std::optional<Place> moved(const std::optional<Place>& place, Shift delta, Size picture, double scale) {
    if (!(picture.width > 0) || !(scale > 0)) return place;
    Place p = place.value_or(Place{});
    const double limit = choice_rules::maxOffset;
    // Offsets are fractions of the picture, so 54 shown points at scale 0.5 and width 1080 add
    // 0.1.
    p.x = std::clamp(p.x + delta.dx / (scale * picture.width), -limit, limit);
    p.y = std::clamp(p.y + delta.dy / (scale * picture.height), -limit, limit);
    return choice_rules::kept(p);
}

std::optional<Place> zoomed(const std::optional<Place>& place, double zoom) {
    Place p = place.value_or(Place{});
    p.zoom = std::clamp(zoom, choice_rules::minZoom, choice_rules::maxZoom);
    return choice_rules::kept(p);
}

std::optional<Place> centred(const std::optional<Place>& place) {
    return choice_rules::kept(Place{0, 0, zoomOf(place)});
}

double zoomOf(const std::optional<Place>& place) {
    return place ? place->zoom : 1;
}

std::optional<double> scrollFactor(double delta, bool precise) {
    const double step = delta * (precise ? 0.004 : 0.04);
    if (step == 0) return std::nullopt;
    // The exponential makes opposite scrolls cancel: precise deltas of 10 and -10 give about 1.041
    // and 0.961, whose product is 1.
    return std::exp(step);
}

double turned(double from, double degrees) {
    return choice_rules::wrappedDegrees(from + degrees);
}

}  // namespace verdany::placement
