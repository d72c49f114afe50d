#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/point.h"
#include "platform/bitmap_context.h"
#include "timelapse/shift.h"
#include "timelapse/tool_kind.h"
#include "timelapse/tool_pose.h"
#include "timelapse/tool_sprites.h"

namespace verdany {

// One appearance of one tool in a film: key poses in seconds from the shot's first frame, the way it
// leaves, and what it does meanwhile (a chopping wobble, drops or grains poured, the gardener's ring).
// Frame pixels, y up.
struct ToolShot {
    struct Key {
        double t = 0;
        ToolPose pose;
    };
    struct Window {
        double from = 0;
        double to = 0;
    };
    struct Ring {
        Point center;
        double radius = 0;
    };

    ToolKind kind = ToolKind::shears;
    int64_t start = 0;      // frame index of the shot's time 0
    std::vector<Key> keys;  // ascending in time, never empty
    Shift away;             // how far the tool travels while it leaves
    double exitTime = 0;    // seconds that leaving takes
    // When leaving begins; none keeps the tool parked at its last pose until someone sends it away.
    std::optional<double> leaveAt;
    std::optional<Window> chop;
    bool mirrored = false;
    std::optional<Window> pour;  // drops or grains leave the tool in this window
    double rim = 0;              // drops and grains below this height are not drawn
    std::optional<Ring> ring;    // the gardener's discs instead of a sprite

    // The pose at shot time `t`: eased between keys, wobbling while chopping, and after `leaveAt`
    // moving by `away` while it fades out (and, except for the gardener, shrinks to 0.85).
    ToolPose pose(double t) const;
    // Draws the shot for frame `frame` of a film of `fps`; nothing before its start.
    void draw(BitmapContext& ctx, int64_t frame, int64_t fps, ToolSprites& sprites) const;
    // The drops or grains in flight at shot time `t`.
    void drawPour(BitmapContext& ctx, double t, ToolSprites& sprites) const;
    // The time of the last key.
    double lastTime() const { return keys.back().t; }

    // A shovel that comes in from up and to the right, digs twice at `at` and leaves the way it came;
    // `size` is the sprite size, `scale` the pause's time scale, `start` its first frame.
    static ToolShot shovel(Point at, double size, double scale, int64_t start);
};

}  // namespace verdany
