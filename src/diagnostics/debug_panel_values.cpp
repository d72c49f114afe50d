/*
 * Turns a plant's clock, angle and care numbers into what the panel shows or applies, one
 * stateless function per rule. liveLine takes its percentage from passageProgress, while
 * flatPassage tests a progress figure handed in by its caller. Values are checked for being finite
 * before they are clamped or cast.
 */
#include "diagnostics/debug_panel_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/c_format.h"

namespace verdany {

int64_t offeredIndex(std::span<const double> offered, double value, int64_t fallback) {
    for (size_t k = 0; k < offered.size(); ++k)
        if (offered[k] == value) return static_cast<int64_t>(k);
    return fallback;
}

double sideDegrees(double angle) {
    if (!std::isfinite(angle)) return 0;
    constexpr double pi = std::numbers::pi;
    // The loops of the turning code, taken in one step so that a huge angle does not spin for long.
    double a = std::remainder(angle, 2 * pi);
    if (a > pi) a -= 2 * pi;
    if (a < -pi) a += 2 * pi;
    // The angle is now within half a turn of 0, so adding 360 gives 180 to 540 and fmod folds that
    // below 360: pi/2 goes 90, 450, 90.
    const double degrees = std::fmod(a * 180 / pi + 360, 360.0);
    return degrees < 0 ? degrees + 360 : degrees;
}

double passageProgress(const PlantClock& clock, double now) {
    if (clock.frozenProgress) return std::isfinite(*clock.frozenProgress) ? *clock.frozenProgress : 1.0;
    // The negated comparison also catches a NaN duration.
    if (!(clock.cycleDuration > 0) || !std::isfinite(clock.cycleDuration)) return 1;
    const double p = (now - clock.cycleStart) / clock.cycleDuration;
    // NaN would pass through std::clamp unchanged; here it gives 0, as negative infinity does.
    if (!std::isfinite(p)) return p > 0 ? 1 : 0;
    return std::clamp(p, 0.0, 1.0);
}

std::string liveLine(const PlantClock& clock, double now, int64_t pending) {
    const double duration = std::isfinite(clock.cycleDuration) ? std::max(clock.cycleDuration, 0.0) : 0.0;
    const double p = passageProgress(clock, now);
    if (!clock.frozenProgress) return cFormat("%.0f %% di %.0f s%s", p * 100, duration, "");
    if (p < 1) return cFormat("%.0f %% di %.0f s%s", p * 100, duration, " (in pausa)");
    return pending > 0 ? "fermo (lavoro in corso…)" : "fermo";
}

Passage flatPassage(double progress, int64_t pending) {
    if (progress >= 1 && pending == 0) return Passage::morph(flatMorphSeconds);
    return Passage::keep();
}

std::optional<int64_t> thirstDays(double thirst, double rise) {
    if (!(rise > 0)) return std::nullopt;
    const double days = std::round(thirst / rise);
    // The largest whole number of days the model's counter can hold, with room to spare for its sums.
    constexpr double most = 9.0e15;
    // Must precede the cast, which is undefined for a double outside the integer's range. Thirst
    // 0.625 with rise 0.25 gives 2.5, hence 3.
    if (!std::isfinite(days) || std::fabs(days) > most) return std::nullopt;
    return static_cast<int64_t>(days);
}

double sliderValue(double value, double least, double most) {
    // Positive infinity also lands on the least, not the most.
    if (!std::isfinite(value)) return least;
    return std::clamp(value, least, most);
}

}  // namespace verdany
