#pragma once

namespace verdany {

// How an animation's time runs from its start to its end: evenly, or along one of the standard cubic
// curves (slow start, slow end, both; `standard` is the gentle curve of a change animated without
// saying how).
enum class Easing { linear, easeIn, easeOut, easeInEaseOut, standard };

// The fraction of the way done after the fraction `t` (0 to 1) of the time, for `easing`.
double ease(Easing easing, double t);

// What an animation shows outside its active time: nothing (the layer's own value), its first value
// before it begins, its last value after it ends, or both.
enum class FillMode { removed, forwards, backwards, both };

inline bool fillsBackwards(FillMode mode) {
    return mode == FillMode::backwards || mode == FillMode::both;
}
inline bool fillsForwards(FillMode mode) {
    return mode == FillMode::forwards || mode == FillMode::both;
}

// The frames per second an animation asks for: the rate it prefers, within the least and the most it
// accepts. Zero everywhere leaves the choice to the runner.
struct FrameRateRange {
    double minimum = 0;
    double maximum = 0;
    double preferred = 0;

    // The rate to run at: the preferred one, else the most accepted, else `fallback`, within the range.
    double chosen(double fallback) const;
};

}  // namespace verdany
