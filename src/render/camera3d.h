#pragma once

#include <array>

#include "core/point.h"
#include "core/rect.h"
#include "core/vec3.h"

namespace verdany {

class Plant3DMesh;

// An orthographic camera over a solid plant: it turns by `yaw` about the vertical, tilts down by
// `pitch` and looks at `target`; `zoom` multiplies pixels per point.
struct Camera3D {
    double yaw = 0;       // radians
    double pitch = 0.17;  // radians
    Vec3 target;          // model points
    double zoom = 1;

    struct Axes {
        Vec3 right;
        Vec3 up;
        Vec3 back;  // from the target toward the viewer
    };
    Axes axes() const;

    // The desktop camera of a plant window with view rectangle `view` (points): pitch 0, zoom 1, and a
    // target that keeps the plant's base where it is on screen whatever the yaw.
    static Camera3D screen(const Rect& view, const Vec3& base, double yaw);

    // A camera that frames `mesh` in `size` points with `margin` points to spare; zoom never below 0.01.
    static Camera3D framing(const Plant3DMesh& mesh, Size size, double margin, double yaw, double pitch);

    // From model points to clip space for a target of `width` by `height` pixels at `pxPerPt`, with
    // depth 0 to 1 (nearer is smaller) covering a scene of `radius` points around the target. Column
    // major, as a shader's mat4.
    std::array<float, 16> matrix(double width, double height, double pxPerPt, double radius) const;
};

}  // namespace verdany
