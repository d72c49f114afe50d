/*
 * Measures how far wood vertices and leaves travel between their start state f and end state p,
 * and sorts triangles and leaves by it into a still and a moving part. The overload taking a mesh
 * only unpacks its lists. The other passes over each list once, so both parts keep the input
 * order.
 */
#include "render/plant3d_split.h"

#include <cmath>

#include "render/plant3d_mesh.h"

namespace verdany {

namespace {

double distance(const Float4& a, const Float4& b) {
    return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y), double(a.z) - double(b.z));
}

}  // namespace

double woodMove(const Wood3Vertex& vertex) {
    return distance(vertex.p, vertex.f) + 0.5 * std::abs(double(vertex.p.w) - double(vertex.f.w));
}

double leafMove(const Leaf3Inst& leaf) {
    return distance(leaf.p, leaf.f) + std::abs(double(leaf.p.w) - double(leaf.f.w));
}

Plant3DSplit Plant3DSplit::of(const Plant3DMesh& mesh, double stillMove) {
    return of(mesh.woodVertices, mesh.woodIndices, mesh.ribbonIndices.lower, mesh.leaves, stillMove);
}

Plant3DSplit Plant3DSplit::of(const std::vector<Wood3Vertex>& vertices, const std::vector<uint32_t>& indices,
                              int64_t ribbonsFrom, const std::vector<Leaf3Inst>& leaves, double stillMove) {
    Plant3DSplit split;
    const int64_t known = std::ssize(vertices);
    for (int64_t i = 0; i + 2 < std::ssize(indices); i += 3) {
        bool still = true;
        for (int64_t k = i; k < i + 3; ++k) {
            // A triangle naming no vertex is left to the GPU as it is, among what moves.
            const int64_t v = indices[size_t(k)];
            // One moving corner makes the whole triangle move. A NaN distance fails the comparison
            // and so counts as moving.
            still = still && v < known && woodMove(vertices[size_t(v)]) <= stillMove;
        }
        Part& part = still ? split.still : split.moving;
        part.woodIndices.insert(part.woodIndices.end(), indices.begin() + i, indices.begin() + i + 3);
        // The last triangle before the ribbons fixes each part's own boundary: with 9 indices,
        // ribbonsFrom 6 and triangles still, moving, still, both parts get 3.
        if (i < ribbonsFrom) part.ribbonsFrom = std::ssize(part.woodIndices);
    }
    for (size_t i = 0; i < leaves.size(); ++i) {
        Part& part = leafMove(leaves[i]) <= stillMove ? split.still : split.moving;
        part.leaves.push_back(static_cast<uint32_t>(i));
    }
    return split;
}

}  // namespace verdany
