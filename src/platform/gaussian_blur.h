#pragma once

#include <vector>

namespace verdany {

// Blurs a `width` x `height` field in place with a Gaussian of standard deviation `sigma` pixels; values
// beyond the edges count as 0, so the field's sum is kept only where the blur stays inside.
void gaussianBlur(std::vector<float>& field, int width, int height, double sigma);

}  // namespace verdany
