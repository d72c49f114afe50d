#pragma once

#include <optional>
#include <string>

#include "timelapse/tool_picture.h"

namespace verdany {

// Our own vector pictures of the tool symbols a film and the garden draw: "scissors", "drop.fill",
// "bag.fill", "hand.raised", "drop" and "bag"; and of the palette's and the plant cards' buttons:
// "power", "arrow.uturn.backward", "leaf", "archivebox", "heart", "g.circle", "info.circle",
// "sprinkler.and.droplets", "trash", "gift", "square.and.arrow.up", "leaf.arrow.triangle.circlepath"
// and "square.bottomhalf.filled"; and of a shelf card still without a picture: "hourglass". Each is
// sized as a symbol of the given point size, so callers read the width and height they lay it out by; a
// bolder weight strokes the outlines thicker.
namespace ToolSymbols {

enum class Weight { regular, semibold };

// The symbol `name` at `pointSize`; none for a name this set does not draw.
std::optional<ToolPicture> symbol(const std::string& name, double pointSize, Weight weight);

}  // namespace ToolSymbols

}  // namespace verdany
