#pragma once

namespace verdany {

// The types of the one string a drag from a shelf carries: a pot kind's id, a species' id, or the store
// id of a plant set aside. Only the garden view reads them.
inline constexpr const char* potDragType = "app.verdany.vaso";
inline constexpr const char* speciesDragType = "app.verdany.specie";
inline constexpr const char* plantDragType = "app.verdany.pianta";

}  // namespace verdany
