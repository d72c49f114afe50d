#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pots/round_pot_cache.h"
#include "timelapse/falling_piece.h"
#include "timelapse/time_lapse_art.h"
#include "timelapse/tool_shot.h"

namespace verdany {

// What a film shows besides the plant, as it stands when the next frame is made: the frames written
// so far (the next frame's index), the tools and pieces on screen, and the clock.
struct FilmScene {
    int64_t written = 0;
    std::vector<ToolShot> shots;       // on screen, leaving, or parked at their last pose
    std::vector<FallingPiece> pieces;  // in the air or lying on the ground
    TimeLapseArt::ClockFace face;
    bool growing = false;            // the frames of an ordinary growth step are being drawn
    std::optional<double> potAngle;  // the yaw of the last solid frame, for a turning pot
    std::shared_ptr<RoundPotCache> pot = std::make_shared<RoundPotCache>();  // that pot, built once
};

}  // namespace verdany
