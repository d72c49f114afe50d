/*
 * Picks the earliest of the next waiting begin, the next running end and one frame at the fastest
 * running rate, or `now` when a window has already ended.
 */
#include "platform/layer_frame_policy.h"

#include <algorithm>

namespace verdany {

std::optional<double> nextLayerFrame(std::span<const AnimationWindow> windows, double now) {
    std::optional<double> next;
    double fastest = 0;
    for (const AnimationWindow& w : windows) {
        if (w.end <= now) return now;
        if (w.begin > now) {
            next = std::min(next.value_or(w.begin), w.begin);
            continue;
        }
        fastest = std::max(fastest, w.rate.chosen(defaultLayerFps));
    }
    if (fastest > 0) {
        // At 60 frames a second from 10.000 the frame falls at about 10.017, but a running window
        // that ends at 10.005 brings it forward to 10.005.
        double frame = now + 1 / fastest;
        for (const AnimationWindow& w : windows)
            if (w.begin <= now) frame = std::min(frame, w.end);
        next = std::min(next.value_or(frame), frame);
    }
    return next;
}

}  // namespace verdany
