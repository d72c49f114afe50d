/*
 * Turns `Wood3Vertex` values into 56-byte `Wood3Packed` ones and back. `packedWood` runs `of` over
 * a mesh, `of` quantises normal, lights, colour and kind into three words, and `unpacked` reverses
 * it with the matching decoders. Each encoder has its decoder here, so a change of range, shift or
 * width has to be made in both, and in the shader that reads the same words.
 */
#include "render/wood3_packed.h"

#include <algorithm>
#include <cmath>

namespace verdany {

namespace {

uint32_t unorm(float value, int bits) {
    const float top = float((1u << bits) - 1);
    // NaN is caught first because `std::clamp` would let it through to `std::lround`, whose result
    // is then unspecified.
    const float held = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // Rounds to the nearest step: 0.5 in 10 bits is 511.5, stored as 512 and read back as about
    // 0.5005.
    return static_cast<uint32_t>(std::lround(held * top));
}

float fromUnorm(uint32_t code, int bits) {
    return float(code) / float((1u << bits) - 1);
}

uint32_t snorm16(float value) {
    const float held = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    // Passing through `uint16_t` keeps the sign out of the upper half: -1 becomes 0x8001, not
    // 0xffff8001, which would overwrite y when the halves are joined.
    return static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(std::lround(held * 32767.0f))));
}

float fromSnorm16(uint32_t code) {
    return std::max(float(static_cast<int16_t>(static_cast<uint16_t>(code))) / 32767.0f, -1.0f);
}

// The unit vector's point on the octahedron |x| + |y| + |z| = 1, its lower half folded out over the
// corners of the square: two coordinates in -1..1 that keep the direction to about 1e-4 at 16 bits.
uint32_t octahedral(const Float4& n) {
    const float sum = std::abs(n.x) + std::abs(n.y) + std::abs(n.z);
    // The negated test also catches a NaN sum. Two zero coordinates decode to +z.
    if (!(sum > 0) || !std::isfinite(sum)) return snorm16(0) | snorm16(0) << 16;
    float x = n.x / sum;
    float y = n.y / sum;
    if (n.z < 0) {
        // Both folds are computed before either is stored, since `fy` needs the old x. Straight
        // down, (0, 0, -1), goes to the corner (1, 1).
        const float fx = (1 - std::abs(y)) * (x >= 0 ? 1.0f : -1.0f);
        const float fy = (1 - std::abs(x)) * (y >= 0 ? 1.0f : -1.0f);
        x = fx;
        y = fy;
    }
    return snorm16(x) | snorm16(y) << 16;
}

Float4 fromOctahedral(uint32_t code, float w) {
    float x = fromSnorm16(code & 0xffffu);
    float y = fromSnorm16(code >> 16);
    // Negative z marks a folded point, and `t` undoes the fold: (1, 1) gives z = -1, t = 1 and so
    // x = y = 0.
    const float z = 1 - std::abs(x) - std::abs(y);
    const float t = std::max(-z, 0.0f);
    x += x >= 0 ? -t : t;
    y += y >= 0 ? -t : t;
    const float length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length, w};
}

}  // namespace

Wood3Packed Wood3Packed::of(const Wood3Vertex& vertex) {
    Wood3Packed packed;
    packed.p = vertex.p;
    packed.f = vertex.f;
    packed.u = vertex.uv.x;
    packed.v = vertex.uv.y;
    packed.share = vertex.c.w;
    packed.normal = octahedral(vertex.n);
    packed.light = unorm(vertex.n.w, 16) | unorm(vertex.uv.w, 16) << 16;
    const uint32_t kind =
        std::isnan(vertex.uv.z) ? 0 : uint32_t(std::clamp(std::lround(vertex.uv.z), 0L, 2L));
    packed.color =
        unorm(vertex.c.x, 10) | unorm(vertex.c.y, 10) << 10 | unorm(vertex.c.z, 10) << 20 | kind << 30;
    return packed;
}

Wood3Vertex Wood3Packed::unpacked() const {
    Wood3Vertex vertex;
    vertex.p = p;
    vertex.f = f;
    vertex.n = fromOctahedral(normal, fromUnorm(light & 0xffffu, 16));
    vertex.uv = {u, v, float(color >> 30), fromUnorm(light >> 16, 16)};
    vertex.c = {fromUnorm(color & 0x3ffu, 10), fromUnorm(color >> 10 & 0x3ffu, 10),
                fromUnorm(color >> 20 & 0x3ffu, 10), share};
    return vertex;
}

std::vector<Wood3Packed> packedWood(const std::vector<Wood3Vertex>& vertices) {
    std::vector<Wood3Packed> packed;
    packed.reserve(vertices.size());
    for (const Wood3Vertex& vertex : vertices) packed.push_back(Wood3Packed::of(vertex));
    return packed;
}

}  // namespace verdany
