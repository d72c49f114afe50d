#pragma once

#include <vector>

namespace verdany {

class GrowthModel;

// A copy of `model` whose thin wood bends toward the ground by `amount` (0 to 1), flat in the drawing's
// plane. `widths`, when given, holds one drawn width per node; otherwise `displayWidths` are used. With
// no amount the copy is unchanged.
GrowthModel droopedModel(const GrowthModel& model, double amount,
                         const std::vector<double>* widths = nullptr);

// The same wilting in 3D for solid species, turning segments, headings and buds; other species and no
// amount give an unchanged copy.
GrowthModel droopedModel3(const GrowthModel& model, double amount,
                          const std::vector<double>* widths = nullptr);

}  // namespace verdany
