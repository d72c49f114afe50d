#pragma once

namespace verdany {

// The model's 3D vector: x to the right, y up, z toward the viewer at view angle 0.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

}  // namespace verdany
