#pragma once

#include <cstdint>
#include <vector>

#include "render/plant3d_records.h"

namespace verdany {

class Plant3DMesh;

// How far a wood vertex may land from its start on screen by the end of the cycle, in points: its
// displacement, and half the change of its width, by which wood drawn wider than it is on screen (at
// least a pixel wide) moves its surface.
double woodMove(const Wood3Vertex& vertex);

// The same for a leaf quad: the displacement of its attachment point and the change of its length, by
// which its tip moves along its axis.
double leafMove(const Leaf3Inst& leaf);

// A 3D mesh parted into what moves by at most a given distance over the cycle and what moves more, each
// part in the mesh's own drawing order. A frame of a software rasterizer then draws the still part only at
// the ends of the cycle and fades between the two pictures, and shades only what moves at every frame.
struct Plant3DSplit {
    struct Part {
        std::vector<uint32_t> woodIndices;  // three per triangle
        int64_t ribbonsFrom = 0;            // where the ribbon leaves' triangles start in `woodIndices`
        std::vector<uint32_t> leaves;       // instance numbers
        int64_t pieces() const { return std::ssize(woodIndices) / 3 + std::ssize(leaves); }
    };
    Part still;
    Part moving;

    // The parts of `mesh` whose triangles and leaves move by at most `stillMove` points (by
    // `woodMove` of their vertices and `leafMove`); what moves by an amount that is no number moves.
    static Plant3DSplit of(const Plant3DMesh& mesh, double stillMove);
    // The same for wood triangles `indices` into `vertices`, whose ribbon leaves start at index
    // `ribbonsFrom`, and the leaf quads `leaves`.
    static Plant3DSplit of(const std::vector<Wood3Vertex>& vertices, const std::vector<uint32_t>& indices,
                           int64_t ribbonsFrom, const std::vector<Leaf3Inst>& leaves, double stillMove);
};

}  // namespace verdany
