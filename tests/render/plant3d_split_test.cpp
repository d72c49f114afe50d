#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/plant3d_split.h"

namespace verdany::test {
namespace {

// A wood vertex at `end` `width` points wide that started at `start` `startWidth` wide.
Wood3Vertex vertex(Vec3 end, Vec3 start, float width = 2, float startWidth = 2) {
    Wood3Vertex v;
    v.p = {float(end.x), float(end.y), float(end.z), width};
    v.f = {float(start.x), float(start.y), float(start.z), startWidth};
    return v;
}

Leaf3Inst leaf(Vec3 end, Vec3 start, float length, float startLength) {
    Leaf3Inst l;
    l.p = {float(end.x), float(end.y), float(end.z), length};
    l.f = {float(start.x), float(start.y), float(start.z), startLength};
    return l;
}

TEST(Plant3DSplit, PiecesMovingUpToAPixelAreStill) {
    const double nan = std::nan("");
    const struct {
        const char* name;
        Wood3Vertex moved;  // the third vertex of a triangle whose other two stay where they are
        bool still;
    } rows[] = {
        {"nothing moves", vertex({3, 4, 0}, {3, 4, 0}), true},
        {"one vertex moves a pixel", vertex({3, 5, 0}, {3, 4, 0}), true},
        {"one vertex moves a pixel and a little more", vertex({3, 4, 1.01}, {3, 4, 0}), false},
        {"one vertex moves toward the viewer", vertex({3, 4, 2}, {3, 4, 0}), false},
        {"a widening of two pixels moves the drawn surface by one", vertex({3, 4, 0}, {3, 4, 0}, 4, 2), true},
        {"a widening of more than two pixels", vertex({3, 4, 0}, {3, 4, 0}, 4.2f, 2), false},
        {"a width that is no number", vertex({3, 4, 0}, {3, 4, 0}, float(nan), 2), false},
        {"a position that is no number", vertex({3, 4, 0}, {nan, 4, 0}), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Wood3Vertex> vertices{vertex({0, 0, 0}, {0, 0, 0}), vertex({1, 0, 0}, {1, 0, 0}),
                                                row.moved};
        const Plant3DSplit split = Plant3DSplit::of(vertices, {0, 1, 2}, 3, {}, 1);
        EXPECT_EQ(split.still.woodIndices.size(), row.still ? 3u : 0u);
        EXPECT_EQ(split.moving.woodIndices.size(), row.still ? 0u : 3u);
    }
}

TEST(Plant3DSplit, LeavesGoByTheirAttachmentAndTheirTip) {
    const std::vector<Leaf3Inst> leaves{
        leaf({5, 5, 0}, {5, 5, 0}, 10, 10),       // still
        leaf({5, 5, 0}, {5, 5, 0}, 10.9f, 10),    // grows by under a pixel
        leaf({5, 5, 0}, {5, 5, 0}, 11.2f, 10),    // grows by more
        leaf({5, 5.6, 0}, {5, 5, 0}, 10.6f, 10),  // moves and grows, a pixel and a fifth in all
        leaf({5, 5, 0}, {5, 5, 0}, 3, 0),         // comes out
    };
    const Plant3DSplit split = Plant3DSplit::of({}, {}, 0, leaves, 1);
    EXPECT_EQ(split.still.leaves, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(split.moving.leaves, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(Plant3DSplit::of({}, {}, 0, leaves, 4).moving.leaves, std::vector<uint32_t>{})
        << "a coarser pixel holds everything still";
}

// Each part keeps the mesh's order, with the ribbon leaves' triangles after the others, so that leaving
// the ribbons out of either is drawing a prefix; a triangle naming a vertex the mesh lacks moves.
TEST(Plant3DSplit, PartsKeepTheOrderAndTheRibbonsAtTheirEnd) {
    const std::vector<Wood3Vertex> vertices{vertex({0, 0, 0}, {0, 0, 0}), vertex({1, 0, 0}, {1, 0, 0}),
                                            vertex({0, 1, 0}, {0, 1, 0}), vertex({0, 9, 0}, {0, 1, 0})};
    // Triangles: still, moving, still, then ribbons: moving, still, out of range.
    const std::vector<uint32_t> indices{0, 1, 2, 0, 1, 3, 2, 1, 0, 3, 2, 1, 1, 2, 0, 0, 1, 7};
    const Plant3DSplit split = Plant3DSplit::of(vertices, indices, 9, {}, 1);
    EXPECT_EQ(split.still.woodIndices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 0, 1, 2, 0}));
    EXPECT_EQ(split.still.ribbonsFrom, 6);
    EXPECT_EQ(split.moving.woodIndices, (std::vector<uint32_t>{0, 1, 3, 3, 2, 1, 0, 1, 7}));
    EXPECT_EQ(split.moving.ribbonsFrom, 3);
    EXPECT_EQ(split.still.pieces() + split.moving.pieces(), 6);
}

}  // namespace
}  // namespace verdany::test
