#pragma once

#include <string>

namespace verdany {

// The three shelves beside the palette, in the order of their buttons.
enum class ShelfKind { pots = 0, species = 1, plants = 2 };

// The shelf's heading, the line under it and what an empty shelf says (empty when it is never empty),
// localized.
std::string shelfTitle(ShelfKind kind);
std::string shelfSubtitle(ShelfKind kind);
std::string shelfEmptyText(ShelfKind kind);

}  // namespace verdany
