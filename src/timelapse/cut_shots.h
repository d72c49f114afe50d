#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/point.h"
#include "pots/pot_kind.h"
#include "timelapse/film_scene.h"
#include "timelapse/film_yaw.h"
#include "timelapse/found_cut.h"
#include "timelapse/framing.h"
#include "timelapse/pace.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/tool_kind.h"

namespace verdany {

class GrowthModel;

// The cutting tools of a film at work: where each cut lies in the frame, the shot of the tool that
// makes the cuts during a pause, and when each piece leaves the plant. A tool whose next cut follows
// at once stays parked and starts the next shot from where it stopped.
class CutShots {
public:
    // Where a cut lies in frame pixels at a frame index.
    using Spot = std::function<Point(const FoundCut&, int64_t)>;

    CutShots(const TimeLapsePlan& plan, const Pace& pace, const Framing& framing, double spriteSize,
             int64_t fps)
        : plan_(plan), pace_(pace), framing_(framing), size_(spriteSize), fps_(fps) {}

    // A flat plant's cut, the same place in every frame.
    Point flatSpot(const FoundCut& cut) const;
    // A solid plant's cut seen at `yaw`, turning about `base`.
    Point solidSpot(const FoundCut& cut, Point base, double yaw) const;

    // Adds to `scene` the shot of `tool` making `cuts` during a pause of `n` frames starting at the
    // scene's written count, and returns each cut's drop frame (in cut order): when the tool reaches
    // it, else `n`. `position` is the cut's place in the plan's files.
    std::vector<int64_t> cutShot(ToolKind tool, const std::vector<FoundCut>& cuts, int64_t n,
                                 const GrowthModel& before, const PotKind& pot, size_t position,
                                 const Spot& spot, FilmScene& scene) const;

    // Takes the first parked shot of `kind` out of `shots` and answers its last pose.
    static std::optional<ToolPose> takeParked(ToolKind kind, std::vector<ToolShot>& shots);
    // Whether the next shown file after `position`, past the before-cut ones, is a cut with a pause
    // of the same `tool`.
    bool chained(size_t position, ToolKind tool) const;

private:
    Point framePoint(Point p) const;

    const TimeLapsePlan& plan_;
    const Pace& pace_;
    const Framing& framing_;
    double size_;
    int64_t fps_;
};

// The moment an eased sweep from 0 to 1 passes `target`, found by twenty halvings: the u whose
// u² (3 - 2u) reaches it.
double easedPassage(double target);

}  // namespace verdany
