#pragma once

namespace verdany {

// A displacement in a plane: desktop points, or fractions of a view's width and height.
struct Shift {
    double dx = 0;
    double dy = 0;

    friend bool operator==(const Shift&, const Shift&) = default;
};

}  // namespace verdany
