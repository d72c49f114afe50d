#pragma once

namespace verdany {

// The tools a film shows at work, in their fixed order.
enum class ToolKind { shears, axe, gardener, shovel, water, feed };

// One pause of a film on a tool event. When not every pause fits the film's length, the heavier ones
// are kept.
struct ToolPause {
    ToolKind tool = ToolKind::shears;
    double weight = 0;

    friend bool operator==(const ToolPause&, const ToolPause&) = default;
};

}  // namespace verdany
