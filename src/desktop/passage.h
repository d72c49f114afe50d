#pragma once

namespace verdany {

// How a plant goes from its drawn state to the next one: over a growth cycle of some seconds, as a
// morph of some seconds, keeping the running clock, or starting afresh.
struct Passage {
    enum class Kind { cycle, morph, keep, reset };

    Kind kind = Kind::reset;
    double seconds = 0;  // with `cycle` and `morph`

    static Passage cycle(double seconds) { return {Kind::cycle, seconds}; }
    static Passage morph(double seconds) { return {Kind::morph, seconds}; }
    static Passage keep() { return {Kind::keep, 0}; }
    static Passage reset() { return {Kind::reset, 0}; }

    friend bool operator==(const Passage&, const Passage&) = default;
};

}  // namespace verdany
