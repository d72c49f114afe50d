#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/animation_timing.h"
#include "platform/layer_value.h"

namespace verdany {

// One animation of a layer, added under a name of its own (`Layer::add`). What it holds says its kind:
// members make a group, values make a keyframe animation, and otherwise it is a basic animation from
// `from` to `to`. It changes only what the layer shows while it runs; the layer's own values stay as
// they were set, so a layer is usually given its final values when the animation is added.
struct LayerAnimation {
    // The property animated; a group's members name their own.
    LayerProperty property = LayerProperty::opacity;

    // A basic animation runs from `from` to `to`; an absent end is the layer's own value.
    std::optional<LayerValue> from;
    std::optional<LayerValue> to;

    // A keyframe animation passes through `values` at `keyTimes` (fractions of the duration rising from
    // 0 to 1, one per value; none spreads the values evenly), each step eased by its entry in
    // `keyEasings` (none: evenly).
    std::vector<LayerValue> values;
    std::vector<double> keyTimes;
    std::vector<Easing> keyEasings;

    // A group runs its members together on its own time, from its begin to its end; each member's
    // begin time counts from the group's begin, and a member still running at the group's end stops.
    std::vector<LayerAnimation> members;

    double beginTime = 0;  // seconds after the animation is added (a member: after its group begins)
    double duration = 0.25;
    // How the time of the whole animation runs; a keyframe animation's steps are eased on top of it.
    Easing easing = Easing::linear;
    FillMode fill = FillMode::removed;
    // An animation kept after its end goes on showing its last value when it fills forwards.
    bool removedOnCompletion = true;
    FrameRateRange frameRate;
    // Runs once on the main thread: with true when the animation has run to its end, with false when it
    // was removed or replaced before. Not run when its layer is destroyed first.
    std::function<void(bool finished)> completion;

    bool isGroup() const { return !members.empty(); }
    bool isKeyframe() const { return !isGroup() && !values.empty(); }
    // Whether it changes `property` at some time.
    bool affects(LayerProperty property) const;
    // Seconds from being added to its end.
    double end() const { return beginTime + duration; }
};

// What `animation` shows of `property` `time` seconds after it was added, given the layer's own value
// `own`; none when it shows nothing of it then.
std::optional<LayerValue> sampleAnimation(const LayerAnimation& animation, LayerProperty property,
                                          double time, const LayerValue& own);

}  // namespace verdany
