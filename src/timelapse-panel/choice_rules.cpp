/*
 * Keeps the values of a film choice within their limits, whether they come from storage or from
 * typing. The functions hold no state: `clamped` passes a choice's place through `within` and
 * `kept` and its angle through `wrappedDegrees`.
 */
#include "timelapse-panel/choice_rules.h"

#include <algorithm>
#include <cmath>

namespace verdany::choice_rules {
namespace {

// A value out of a file may be NaN, which no clamp can place; it then takes `otherwise`.
double within(double value, double low, double high, double otherwise) {
    // An infinity goes to the limit on its side, so a zoom of plus infinity becomes `maxZoom`.
    if (!std::isfinite(value)) return std::isinf(value) ? (value > 0 ? high : low) : otherwise;
    return std::clamp(value, low, high);
}

}  // namespace

TimeLapseChoice clamped(TimeLapseChoice choice) {
    choice.seconds = std::clamp(choice.seconds, minSeconds, maxSeconds);
    if (choice.place) {
        const TimeLapseChoice::Place p{within(choice.place->x, -maxOffset, maxOffset, 0),
                                       within(choice.place->y, -maxOffset, maxOffset, 0),
                                       within(choice.place->zoom, minZoom, maxZoom, 1)};
        // Clamping comes first, so a place of three NaNs becomes 0, 0, 1 and is then dropped as
        // the default.
        choice.place = kept(p);
    }
    if (choice.sideDegrees) {
        if (std::isfinite(*choice.sideDegrees)) {
            // The remainder keeps the wrapping loops short, since taking 360 from a huge double
            // may not change it; 560 becomes 200, then -160.
            choice.sideDegrees = wrappedDegrees(std::fmod(*choice.sideDegrees, 360.0));
        } else {
            choice.sideDegrees.reset();
        }
    }
    return choice;
}

TimeLapseChoice atOpening(TimeLapseChoice choice) {
    choice.backdrop = TimeLapseChoice::Backdrop::picture;
    choice.scene = "prato";
    choice.icons = TimeLapseChoice::Icons::none;
    return choice;
}

int64_t typedSeconds(int64_t typed, int64_t old) {
    if (typed <= 0) return old;
    return std::clamp(typed, minSeconds, maxSeconds);
}

// Other characters are skipped, so "1m30" reads as 130; a number out of range gives nothing
// instead of being clamped.
std::optional<int64_t> secondsWhileTyping(const std::string& text) {
    int64_t n = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        any = true;
        // Past the longest length the number can only grow, and must not overflow.
        if (n <= maxSeconds) n = n * 10 + (c - '0');
    }
    if (!any || n < minSeconds || n > maxSeconds) return std::nullopt;
    return n;
}

// Needs a finite value; 180 and -180 both stay as they are.
double wrappedDegrees(double degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

std::optional<TimeLapseChoice::Place> kept(const TimeLapseChoice::Place& place) {
    if (place == TimeLapseChoice::Place{0, 0, 1}) return std::nullopt;
    return place;
}

}  // namespace verdany::choice_rules
