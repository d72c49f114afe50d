#pragma once

#include <cstdint>

namespace verdany::texgen {

// A hash of three integers into [0, 1).
double lattice(int64_t x, int64_t y, int64_t seed);

// Smooth value noise in [0, 1) that repeats every `px` lattice cells across and `py` down, so pictures
// made of it tile without seams.
double periodicNoise(double x, double y, int px, int py, int64_t seed);

// Several octaves of periodic noise, each twice the frequency and `gain` times the weight of the last;
// the coordinates are in cells of the first octave, which repeats every `px` by `py` cells.
double fbm(double x, double y, int px, int py, int octaves, double gain, int64_t seed);

}  // namespace verdany::texgen
