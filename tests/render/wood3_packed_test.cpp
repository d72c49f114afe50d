/*
 * Round-trips vertices through Wood3Packed and compares the result with the source. Positions,
 * texture coordinates, kind and the colour's w must return bit for bit in value, while normals,
 * the two lights and the colour channels may move by a small rounding error. A second case feeds
 * out-of-range input and pins the values it must settle on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/wood3_packed.h"

namespace verdany::test {
namespace {

// The lights ride in spare w components, the end light in n.w and the start light in uv.w, and the
// end light comes first in the arguments.
Wood3Vertex vertex(Float4 normal, float kind, Float4 color, float endLight, float startLight) {
    Wood3Vertex v;
    v.p = {12.5f, -340.25f, 0.1f, 3.75f};
    v.f = {12.0f, -339.0f, -0.2f, 3.5f};
    v.n = {normal.x, normal.y, normal.z, endLight};
    v.uv = {17.3f, 2048.7f, kind, startLight};
    v.c = color;
    return v;
}

// Needs a non-zero vector, since a zero length would divide 0 by 0 and give NaN. The w of 0 is
// dropped by vertex(), which puts the end light there.
Float4 unit(float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l, 0};
}

TEST(Wood3Packed, KeepsGeometryExactAndTheRestWithinItsBits) {
    const struct {
        const char* name;
        Wood3Vertex v;
    } rows[] = {
        {"bark, normal up the z axis", vertex(unit(0, 0, 1), 0, {0, 0, 0, 0.5f}, 0.25f, 0.75f)},
        {"bark, normal down the z axis", vertex(unit(0, 0, -1), 0, {0, 0, 0, 1}, 1, 0)},
        {"bud, normal along -x", vertex(unit(-1, 0, 0), 1, {0.3f, 0.6f, 0.1f, 0}, 0, 1)},
        {"bud, normal along +y", vertex(unit(0, 1, 0), 1, {1, 1, 1, 0}, 0.5f, 0.5f)},
        {"cut face, lower corner", vertex(unit(1, -1, -1), 2, {1, 0.999f, 0.001f, 4.25f}, 0.1f, 0.9f)},
        {"cut face, upper corner", vertex(unit(-1, 1, 1), 2, {0.5f, 0.25f, 0.125f, 0.01f}, 0.33f, 0.66f)},
        {"ribbon, near the folded edge", vertex(unit(0.7f, 0.2f, -0.01f), 1, {0.2f, 0.8f, 0.3f, 0}, 1, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Wood3Vertex back = Wood3Packed::of(row.v).unpacked();
        EXPECT_EQ(back.p, row.v.p);
        EXPECT_EQ(back.f, row.v.f);
        EXPECT_EQ(back.uv.x, row.v.uv.x);
        EXPECT_EQ(back.uv.y, row.v.uv.y);
        EXPECT_EQ(back.uv.z, row.v.uv.z);
        EXPECT_EQ(back.c.w, row.v.c.w);
        // The angle between the two directions from their cross product, which unlike their dot
        // product keeps its precision near zero.
        const Vec3 a{back.n.x, back.n.y, back.n.z};
        const Vec3 b{row.v.n.x, row.v.n.y, row.v.n.z};
        EXPECT_NEAR(a.length(), 1, 1e-6);
        EXPECT_LT(a.cross(b).length(), 1e-4);
        // Half a step of a 16-bit fraction, plus slack for float arithmetic: 0.25 * 65535 =
        // 16383.75 rounds to 16384, which reads back as about 0.2500038.
        EXPECT_NEAR(back.n.w, row.v.n.w, 0.5 / 65535 + 1e-7);
        EXPECT_NEAR(back.uv.w, row.v.uv.w, 0.5 / 65535 + 1e-7);
        // Colour channels get 10 bits: 0.3 * 1023 = 306.9 rounds to 307, or about 0.3001.
        EXPECT_NEAR(back.c.x, row.v.c.x, 0.5 / 1023 + 1e-7);
        EXPECT_NEAR(back.c.y, row.v.c.y, 0.5 / 1023 + 1e-7);
        EXPECT_NEAR(back.c.z, row.v.c.z, 0.5 / 1023 + 1e-7);
    }
}

TEST(Wood3Packed, HoldsWhatItCannotCarry) {
    Wood3Vertex v = vertex({0, 0, 0, 0}, 7, {1.5f, -0.5f, std::nanf(""), 2}, 1.25f, -3);
    const Wood3Vertex back = Wood3Packed::of(v).unpacked();
    // A zero normal falls back to +z, and the end light of 1.25 clamps to 1.
    EXPECT_EQ(back.n, (Float4{0, 0, 1, 1}));
    EXPECT_EQ(back.uv.z, 2);
    EXPECT_EQ(back.uv.w, 0);
    // NaN becomes 0, and w keeps its 2 because it isn't clamped to 1.
    EXPECT_EQ(back.c, (Float4{1, 0, 0, 2}));
}

}  // namespace
}  // namespace verdany::test
