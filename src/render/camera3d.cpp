/*
 * Builds the view of an orthographic camera: two factories choose target and zoom, and the matrix
 * projects points onto the axes derived from yaw and pitch.
 */
#include "render/camera3d.h"

#include <algorithm>
#include <cmath>

#include "render/plant3d_mesh.h"

namespace verdany {

Camera3D::Axes Camera3D::axes() const {
    const double sy = std::sin(yaw), cy = std::cos(yaw);
    // The three vectors are orthonormal. At yaw and pitch 0 they are x, y and z; a quarter turn of
    // yaw puts the viewer on the +x side.
    const double sp = std::sin(pitch), cp = std::cos(pitch);
    return {{cy, 0, -sy}, {-sy * sp, cp, -cy * sp}, {sy * cp, sp, cy * cp}};
}

Camera3D Camera3D::screen(const Rect& view, const Vec3& base, double yaw) {
    const double midX = view.x + view.width / 2;
    const double midY = view.y + view.height / 2;
    // Steps from the base along the camera's right vector, so the base projects to base.x - midX
    // from the centre at any yaw.
    const Vec3 target{base.x + std::cos(yaw) * (midX - base.x), midY,
                      base.z - std::sin(yaw) * (midX - base.x)};
    return {yaw, 0, target, 1};
}

Camera3D Camera3D::framing(const Plant3DMesh& mesh, Size size, double margin, double yaw, double pitch) {
    const double r = std::max(mesh.radiusXZ, 1.0);
    const double tall = std::max(mesh.boundsMax.y - mesh.boundsMin.y, 1.0);
    // Tilting shows the circle of radius r as an ellipse, which adds 2r x |sin pitch| to the
    // height.
    double zoom = std::min((size.width - 2 * margin) / (2 * r),
                           (size.height - 2 * margin) / (2 * r * std::abs(std::sin(pitch)) + tall));
    // Also a margin wider than the size, or a size that is no number, gives the smallest zoom.
    if (!(zoom > 0.01)) zoom = 0.01;
    return {yaw, pitch, mesh.center, zoom};
}

std::array<float, 16> Camera3D::matrix(double width, double height, double pxPerPt, double radius) const {
    const Axes a = axes();
    const double halfW = width / (2 * pxPerPt * zoom);
    const double halfH = height / (2 * pxPerPt * zoom);
    // For a radius of 100, D is 230, and a point 100 toward the viewer gets depth 0.5 - 100/230,
    // about 0.07.
    const double D = 2 * (1.05 * std::max(radius, 1.0) + 10);
    // Rows: x = right . (p - target) / halfW, y = up . (p - target) / halfH, z = 0.5 - back . (p - target) /
    // D.
    const double rows[3][4] = {
        {a.right.x / halfW, a.right.y / halfW, a.right.z / halfW, -a.right.dot(target) / halfW},
        {a.up.x / halfH, a.up.y / halfH, a.up.z / halfH, -a.up.dot(target) / halfH},
        {-a.back.x / D, -a.back.y / D, -a.back.z / D, 0.5 + a.back.dot(target) / D},
    };
    std::array<float, 16> m{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) m[size_t(col * 4 + row)] = float(rows[row][col]);
    // The fourth row is 0, 0, 0, 1, so w stays 1 and nothing shrinks with distance.
    m[15] = 1;
    return m;
}

}  // namespace verdany
