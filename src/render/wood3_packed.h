#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/plant3d_records.h"

namespace verdany {

// A wood vertex as the GPU holds it: 56 bytes in place of the 80 of `Wood3Vertex`, since the software
// rasterizer keeps every uploaded mesh in process memory. Positions, widths, bark coordinates and the
// bark share or disc radius stay 32-bit floats, so the geometry is drawn exactly where the mesh puts
// it; the unit normal is two 16-bit octahedral coordinates, both lights are 16-bit fractions, and the
// colour takes 10 bits a channel with the kind in the last two. The 3D shader unpacks the words in this
// order (`Plant3DShaderSource::wood3VS`).
struct Wood3Packed {
    Float4 p;             // end position, end width
    Float4 f;             // start position, start width
    float u = 0;          // bark coordinate around (kind 2: offset in the disc plane)
    float v = 0;          // bark coordinate along (kind 2: the other offset)
    uint32_t normal = 0;  // octahedral x and y as signed 16-bit fractions, x in the low half
    uint32_t light = 0;   // end light in the low half, start light in the high, 0 to 1 in 16 bits
    uint32_t color = 0;   // red, green, blue in 10 bits each from the low end, kind in the top two
    float share = 0;      // `Wood3Vertex::c.w`

    // `vertex` packed; a normal of no length packs as +z, lights and colours are held to 0..1 and the
    // kind to 0..2.
    static Wood3Packed of(const Wood3Vertex& vertex);
    // The vertex the shader reads out of this one.
    Wood3Vertex unpacked() const;

    friend bool operator==(const Wood3Packed&, const Wood3Packed&) = default;
};

static_assert(sizeof(Wood3Packed) == 56 && alignof(Wood3Packed) == 4);
static_assert(offsetof(Wood3Packed, u) == 32 && offsetof(Wood3Packed, normal) == 40 &&
              offsetof(Wood3Packed, color) == 48 && offsetof(Wood3Packed, share) == 52);

// Every vertex packed, in order.
std::vector<Wood3Packed> packedWood(const std::vector<Wood3Vertex>& vertices);

}  // namespace verdany
