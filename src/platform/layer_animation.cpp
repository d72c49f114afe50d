/*
 * Turns a moment into what one animation shows of a property, keeping no state between calls.
 * `sampleAnimation` first places the time inside the animation's active span, then eases it into a
 * fraction, and from that fraction gets a keyframe, from-to or group value. A group calls
 * `sampleAnimation` again for its members, handing them its own eased time as their clock. An
 * empty optional means that nothing is shown.
 */
#include "platform/layer_animation.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

// The animation's own time for `time` since its start: clamped to its active span by its fill mode, or
// none outside it without a fill.
std::optional<double> activeTime(const LayerAnimation& animation, double time) {
    const double local = time - animation.beginTime;
    const double duration = std::max(animation.duration, 0.0);
    // With a begin of 0.5 and a duration of 2, time 1.5 gives 1; time 3 is past the end and gives
    // 2 with a forward fill, none without.
    if (local < 0) return fillsBackwards(animation.fill) ? std::optional(0.0) : std::nullopt;
    if (local >= duration) return fillsForwards(animation.fill) ? std::optional(duration) : std::nullopt;
    return local;
}

double progressAt(const LayerAnimation& animation, double local) {
    // Negated so that a zero, negative or NaN duration counts as finished and is never divided by.
    if (!(animation.duration > 0)) return 1;
    return ease(animation.easing, local / animation.duration);
}

LayerValue keyframeValue(const LayerAnimation& animation, double f) {
    const std::vector<LayerValue>& values = animation.values;
    const size_t n = values.size();
    if (n == 1) return values.front();
    const std::vector<double>& times = animation.keyTimes;
    const bool spaced = times.size() != n;
    auto keyTime = [&](size_t i) {
        return spaced ? static_cast<double>(i) / static_cast<double>(n - 1) : times[i];
    };
    // Answering both ends here leaves the search below only fractions that lie between two keys.
    if (f <= keyTime(0)) return values.front();
    if (f >= keyTime(n - 1)) return values.back();
    size_t i = 0;
    if (spaced) {
        i = std::min(n - 2, static_cast<size_t>(f * static_cast<double>(n - 1)));
    } else {
        // With key times 0, 0.25 and 1 and `f` 0.5, `upper_bound` stops at index 2, so `i` is 1
        // and the step is 0.25 / 0.75, a third.
        i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), f) - times.begin()) - 1;
        i = std::min(i, n - 2);
    }
    const double t0 = keyTime(i);
    const double t1 = keyTime(i + 1);
    double step = t1 > t0 ? (f - t0) / (t1 - t0) : 1;
    if (i < animation.keyEasings.size()) step = ease(animation.keyEasings[i], step);
    return interpolate(values[i], values[i + 1], step);
}

}  // namespace

bool LayerAnimation::affects(LayerProperty p) const {
    if (!isGroup()) return property == p;
    return std::any_of(members.begin(), members.end(), [p](const LayerAnimation& m) { return m.affects(p); });
}

std::optional<LayerValue> sampleAnimation(const LayerAnimation& animation, LayerProperty property,
                                          double time, const LayerValue& own) {
    if (!animation.affects(property)) return std::nullopt;
    const std::optional<double> local = activeTime(animation, time);
    if (!local) return std::nullopt;
    const double f = progressAt(animation, *local);
    if (animation.isGroup()) {
        const double groupTime = f * std::max(animation.duration, 0.0);
        std::optional<LayerValue> shown;
        // Members do not build on one another: each gets the same `own`, and the last one that
        // shows something wins.
        for (const LayerAnimation& member : animation.members)
            if (auto value = sampleAnimation(member, property, groupTime, own)) shown = std::move(value);
        return shown;
    }
    if (animation.isKeyframe()) return keyframeValue(animation, f);
    return interpolate(animation.from.value_or(own), animation.to.value_or(own), f);
}

}  // namespace verdany
