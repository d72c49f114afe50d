#pragma once

#include <cmath>
#include <utility>

namespace verdany {

// The model's 3D vector: x to the right, y up, z toward the viewer at view angle 0.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    static const Vec3 up;

    // The horizontal unit vector of the plane angle `angle`: (cos angle, sin angle, 0).
    static Vec3 fromAngle(double angle) { return {std::cos(angle), std::sin(angle), 0}; }

    friend Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(double s, const Vec3& a) { return a * s; }

    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // Divided by its length; a vector no longer than 1e-9 has no direction and gives `up`.
    Vec3 unit() const;

    // The angle between both directions, in 0..pi.
    double angle(const Vec3& to) const;

    // Two unit vectors perpendicular to this direction and to each other.
    std::pair<Vec3, Vec3> basis() const;

    // This direction rotated toward `toward` by at most `max` radians; a unit vector.
    Vec3 turned(const Vec3& toward, double max) const;
    // This direction rotated toward `toward` by the fraction `fraction` of the angle between them.
    Vec3 turnedFraction(const Vec3& toward, double fraction) const;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

inline constexpr Vec3 Vec3::up{0, 1, 0};

}  // namespace verdany
