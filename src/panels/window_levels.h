#pragma once

namespace verdany {

// The levels at which floating windows stand, lowest first. Linux has no numbered window levels: the
// panel stage keeps windows of a higher level in front of those of a lower one (see PanelStage).
// The gardening palette, its shelves and its speed picker.
inline constexpr int paletteLevel = 8;
// The utility panels and the time-lapse panel.
inline constexpr int panelLevel = paletteLevel + 1;
// Speech bubbles.
inline constexpr int bubbleLevel = paletteLevel + 3;
// A confirmation stands two levels above the window that asks, a hover tip one above its control's.
inline constexpr int confirmAbove = 2;
inline constexpr int tipAbove = 1;

}  // namespace verdany
