#pragma once

namespace verdany {

class GrowthModel;

// Cap of a lateral's width relative to its parent's, and of a collar's radius relative to the parent's
// drawn radius.
inline constexpr double lateralCap = 0.75;
inline constexpr double collarScale = 0.7;

// How far the plant's thirst wilts its drawing, 0 to 1; the same amount `Thirst.droop` gives.
double droopAmount(const GrowthModel& model);

// The variant of `model` drawn in 2D: a solid species turned by its view angle, every other one with its
// lateral widths capped and wilted by its thirst.
GrowthModel drawnModel(const GrowthModel& model);

// Widths capped, then wilted in 3D; the 3D mesh, the thumbnails and time-lapse frames of solid species.
GrowthModel solidModel(const GrowthModel& model);

// Wilted flat by the plant's thirst, or an unchanged copy.
GrowthModel shownModel(const GrowthModel& model);

// A copy in which no node is wider than its parent and no lateral wider than `cap` times its parent's
// width; the cap carries down every axis.
GrowthModel cappedWidths(const GrowthModel& model, double cap);

}  // namespace verdany
