/*
 * Maps each garden tool to its shortcut key, Italian name and behaviour, and turns a stored number
 * or key back into a tool. The switches list the tools without a default, and their empty string
 * covers a value outside the enum.
 */
#include "garden/tool.h"

namespace verdany {

std::string_view toolKey(Tool tool) {
    switch (tool) {
        case Tool::scissors:
            return "4";
        case Tool::move:
            return "1";
        case Tool::water:
            return "2";
        case Tool::fertilizer:
            return "3";
        case Tool::saw:
            return "5";
        case Tool::repot:
            return "6";
    }
    return "";
}

std::string_view toolName(Tool tool) {
    switch (tool) {
        case Tool::scissors:
            return "Forbici";
        case Tool::move:
            return "Sposta";
        case Tool::water:
            return "Annaffiatoio";
        case Tool::fertilizer:
            return "Concime";
        case Tool::saw:
            return "Accetta";
        case Tool::repot:
            return "Rinvasa";
    }
    return "";
}

bool stopsTime(Tool tool) {
    return tool == Tool::scissors || tool == Tool::saw || tool == Tool::repot;
}

std::optional<CareKind> toolCare(Tool tool) {
    if (tool == Tool::water) return CareKind::water;
    if (tool == Tool::fertilizer) return CareKind::fertilizer;
    return std::nullopt;
}

bool grabs(Tool tool) {
    return tool == Tool::move || tool == Tool::repot;
}

// The bounds must follow the enum's values: a tool numbered above 5 would be refused here until
// they are widened.
std::optional<Tool> toolFromRaw(int raw) {
    if (raw < 0 || raw > 5) return std::nullopt;
    return static_cast<Tool>(raw);
}

// Searches by the same keys toolKey() hands out, so they must stay distinct; with a duplicate, the
// first in `allTools` would win.
std::optional<Tool> toolOf(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    for (Tool tool : allTools) {
        if (toolKey(tool) == *key) return tool;
    }
    return std::nullopt;
}

}  // namespace verdany
