#pragma once

#include <optional>
#include <span>

#include "platform/animation_timing.h"

namespace verdany {

// One animation that has not ended, as the runner of a layer tree sees it: when it begins and ends on
// the host's clock and the frame rates it asks for.
struct AnimationWindow {
    double begin = 0;
    double end = 0;
    FrameRateRange rate;
};

// Frames per second of an animation that asks for no rate.
inline constexpr double defaultLayerFps = 60;

// When the runner next draws, planned at `now`: a frame at the fastest rate asked for by an animation
// that moves now (never past its end, so that its completion runs on time), the begin of one that
// waits to begin, at once for one that has ended; none when no animation is left, so an idle tree
// costs no timer at all.
std::optional<double> nextLayerFrame(std::span<const AnimationWindow> windows, double now);

}  // namespace verdany
