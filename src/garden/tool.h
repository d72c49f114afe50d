#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace verdany {

// The six garden tools, by their stored raw values. The palette shows them in an order of its own.
enum class Tool { scissors = 0, move = 1, water = 2, fertilizer = 3, saw = 4, repot = 5 };

// What a garden tool pours while it is chosen.
enum class CareKind { water, fertilizer };

// Every tool in raw order.
inline constexpr std::array<Tool, 6> allTools{Tool::scissors,   Tool::move, Tool::water,
                                              Tool::fertilizer, Tool::saw,  Tool::repot};

// The one-character key that chooses the tool.
std::string_view toolKey(Tool tool);
// The Italian name the log and the palette show.
std::string_view toolName(Tool tool);
// Whether plant time stands still while the tool is chosen: the cutting tools and the repot tool.
bool stopsTime(Tool tool);
// What the tool pours; none for the tools that do not pour.
std::optional<CareKind> toolCare(Tool tool);
// Whether a press with the tool takes hold of plants and pots.
bool grabs(Tool tool);

// The tool of a raw value; none outside 0 to 5.
std::optional<Tool> toolFromRaw(int raw);
// The first tool, in raw order, whose key is exactly `key`; none for no key or any other text.
std::optional<Tool> toolOf(const std::optional<std::string>& key);

}  // namespace verdany
