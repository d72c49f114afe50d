/*
 * Assembles the complete GLSL sources that draw wood and leaves as 3D meshes and fade between two
 * pictures of a plant. Each source is a shared prelude, optional defines, the helpers from the
 * plant shader source and one stage body. The mesh stages take no vertex attributes: they fetch
 * records from storage buffers by vertex or instance number and blend two states of them by the
 * morph fraction `misc.z`. Their fragment stages write colour and nearness, the two kinds of
 * picture the fading stage reads. The uniform block must keep the layout of the C++ `U3`.
 */
#include "render/plant3d_shader_source.h"

#include "render/plant_shader_source.h"

namespace verdany {

namespace {

// Shared by every stage: the uniforms and the records of the mesh. Positions are model points.
const char* const prelude = R"(#version 450 core
layout(std140, binding = 1) uniform U3 {
    mat4 vp;         // model points to clip space
    vec4 light;      // toward the light, ambient
    vec4 barkYoung;  // young bark colour, look scale
    vec4 barkOld;    // old bark colour, points per bark tile
    vec4 misc;       // bark tint, diffuse, morph fraction, visual shade
    vec4 twigTip;    // twig colour at the tips, width up to which a twig is green
    vec4 twigDeep;   // deeper twig colour, width from which it is bark; all 0 without twigs
    vec4 screen;     // pixels per model point, least width of wood on screen in pixels, leaves picked
};

struct Wood3Vertex { vec4 p; vec4 n; vec4 uv; vec4 c; vec4 f; };
struct Leaf3Inst { vec4 p; vec4 ax; vec4 ay; vec4 c; vec4 f; vec4 fc; vec4 fa; vec4 e; };
)";

// Vertex i starts at word 14 * i: four words of position and width at morph fraction 1, four of
// the same at 0, two of uv, then normal, two exposures, colour with the kind in its top two bits,
// and the colour's fourth value. The push that widens thin bark counts a width below 0.2 as 0.2.
// With a least width of 1 pixel at 2 pixels per point, the least half width is 0.25 points, so a
// ring 0.3 wide moves out by 0.1. `v.width` keeps the unwidened value, so a widened twig is still
// coloured as a thin one.
const char* const wood3VS = R"(
// The packed vertices (`Wood3Packed`), fourteen words each: a struct of vec4s would be padded to 64
// bytes in a storage buffer.
layout(std430, binding = 0) readonly buffer Wood { uint wood[]; };

float word(int at) { return uintBitsToFloat(wood[at]); }

// The octahedral coordinates' unit vector.
vec3 octahedral(uint code) {
    vec2 e = unpackSnorm2x16(code);
    vec3 n = vec3(e, 1.0 - abs(e.x) - abs(e.y));
    float t = max(-n.z, 0.0);
    n.x += n.x >= 0.0 ? -t : t;
    n.y += n.y >= 0.0 ? -t : t;
    return normalize(n);
}

Wood3Vertex unpackWood(int i) {
    int at = 14 * i;
    Wood3Vertex w;
    w.p = vec4(word(at), word(at + 1), word(at + 2), word(at + 3));
    w.f = vec4(word(at + 4), word(at + 5), word(at + 6), word(at + 7));
    vec2 light = unpackUnorm2x16(wood[at + 11]);
    w.n = vec4(octahedral(wood[at + 10]), light.x);
    uint color = wood[at + 12];
    vec3 rgb = vec3(uvec3(color, color >> 10, color >> 20) & 0x3ffu) / 1023.0;
    w.uv = vec4(word(at + 8), word(at + 9), float(color >> 30), light.y);
    w.c = vec4(rgb, word(at + 13));
    return w;
}

out Wood3Varying {
    vec3 normal;
    vec2 uv;
    flat float kind;
    vec4 color;
    float exposure;
    float width;
} v;

void main() {
    Wood3Vertex w = unpackWood(gl_VertexID);
    float t = misc.z;
    vec3 at = mix(w.f.xyz, w.p.xyz, t);
    float width = mix(w.f.w, w.p.w, t);
    // A bark ring narrower on screen than the least width is pushed out along its normals to it; wood
    // that has no width (not yet grown, or gone) keeps none.
    if (w.uv.z < 0.5 && width > 0.0 && screen.y > 0.0) {
        float least = 0.5 * screen.y / max(screen.x, 1e-6);
        at += w.n.xyz * max(least - 0.5 * max(width, 0.2), 0.0);
    }
    gl_Position = vp * vec4(at, 1.0);
    v.normal = w.n.xyz;
    v.uv = w.uv.xy;
    v.kind = w.uv.z;
    v.color = w.c;
    v.exposure = mix(w.uv.w, w.n.w, t);
    v.width = width;
}
)";

// The kind picks the branch: above 1.5 a cut face, above 0.5 plain vertex colour, otherwise bark.
// `color.w` is the radius that scales `rho` on a cut face, but on bark the amount of vertex colour
// mixed in. Bark texture fades in between widths 1.3 and 3.8, so a width of 2.55 takes half of it.
// At full visual shade, `sh` runs from 0.5 at exposure -0.45 to 1 at 0.55. When `twigDeep.w` is
// set, `twigTip.w` must lie above 0 and below it, since smoothstep is undefined unless its first
// edge is the smaller.
const char* const wood3FS = R"(
layout(binding = 0) uniform sampler2D bark;

in Wood3Varying {
    vec3 normal;
    vec2 uv;
    flat float kind;
    vec4 color;
    float exposure;
    float width;
} v;

layout(location = 0) out vec4 result;
layout(location = 1) out float nearness;

void main() {
    // Sampled before any branch, while the derivatives are defined everywhere.
    vec3 barkSample = texture(bark, v.uv / max(barkOld.w, 1e-3)).rgb;
    float rho = length(v.uv) / max(v.color.w, 1e-3);
    float rhoWidth = fwidth(rho);

    float diff = max(dot(normalize(v.normal), light.xyz), 0.0);
    float lit = light.w + misc.y * diff;
    float sh = mix(1.0, 0.5 + 0.5 * clamp(v.exposure + 0.45, 0.0, 1.0), misc.w);
    vec3 colour;
    if (v.kind > 1.5) {
        // The cut face with a one-pixel antialiased bark ring over its outer 16 %.
        float edge = clamp((rho - 0.84) / max(rhoWidth, 1e-4) + 0.5, 0.0, 1.0);
        colour = mix(v.color.rgb * mix(1.0, 0.88, smoothstep(0.5, 0.84, rho)), vec3(0.42, 0.37, 0.32), edge);
        colour *= (0.78 + 0.3 * diff) * (0.8 + 0.2 * sh);
    } else if (v.kind > 0.5) {
        colour = v.color.rgb * (0.78 + 0.3 * diff) * (0.8 + 0.2 * sh);
    } else {
        float w = v.width;
        float scale = max(barkYoung.w, 1e-6);
        vec3 body = mix(barkYoung.rgb, barkOld.rgb, clamp((w / scale - 0.8) / 6.0, 0.0, 1.0));
        body = min(body * sh, vec3(1.0));
        float ba = clamp((w - 1.3) / 2.5, 0.0, 1.0);
        if (ba > 0.0) {
            vec3 tinted = mix(barkSample, setLum(barkOld.rgb, lum(barkSample)), misc.x);
            tinted *= 1.0 - (1.0 - sh) * 0.6;
            body = mix(body, tinted, ba);
        }
        if (twigDeep.w > 0.0) {
            float ws = w / scale;
            vec3 green = mix(twigTip.rgb, twigDeep.rgb, smoothstep(0.0, twigTip.w, ws)) * sh;
            body = mix(green, body, smoothstep(twigTip.w, twigDeep.w, ws));
        }
        body = mix(body, v.color.rgb * sh, v.color.w);
        colour = body * lit;
    }
    result = vec4(min(colour, vec3(1.0)), 1.0);
    nearness = 1.0 - gl_FragCoord.z;
}
)";

// The two low bits of the vertex number choose a corner of the sprite, so vertices 0 to 3 make one
// quad. Subtracting `e0.zw` puts the sprite's base at the origin, so turning and scaling leave the
// base on the leaf's position; size 12 with a sprite length of 48 scales by 0.25. `ax.w` carries
// two values: 3.25 means slice 3 and noise seed 0.25. Position, size, colours and opacity morph,
// while the axes `ax` and `ay` are the same throughout.
const char* const leaf3VS = R"(
layout(std430, binding = 0) readonly buffer Leaves { Leaf3Inst leaves[]; };
layout(std430, binding = 2) readonly buffer Sprites { vec4 sprites[]; };
// With screen.z set, the instances drawn are those this list names.
layout(std430, binding = 3) readonly buffer Picks { uint picks[]; };

out Leaf3Varying {
    vec2 uv;
    flat vec4 tint;    // colour and amount
    flat vec4 info;    // opacity, slice, thirst edge, noise seed
    flat vec4 normal;  // the quad's normal, its shade
    flat vec2 extent;  // the sprite's share of its slice
} v;

vec2 turn(vec2 p, float angle) {
    float c = cos(angle);
    float s = sin(angle);
    return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}

void main() {
    Leaf3Inst l = leaves[screen.z > 0.5 ? int(picks[gl_InstanceID]) : gl_InstanceID];
    float t = misc.z;
    // An index beyond the table would read past the buffer; it falls back to the last picture.
    int count = sprites.length() / 2;
    int s = clamp(int(floor(l.ax.w)), 0, max(count - 1, 0));
    vec4 e0 = sprites[2 * s];      // w, h, base
    vec4 e1 = sprites[2 * s + 1];  // rotation, length, slice W, H

    vec2 corner = vec2((gl_VertexID & 1) != 0 ? e0.x : 0.0, (gl_VertexID & 2) != 0 ? e0.y : 0.0);
    float size = mix(l.f.w, l.p.w, t);
    vec2 q = turn(corner - e0.zw, -e1.x) * (size / max(e1.y, 1.0));
    vec3 at = mix(l.f.xyz, l.p.xyz, t) + l.ax.xyz * q.x + l.ay.xyz * q.y;
    gl_Position = vp * vec4(at, 1.0);

    v.uv = vec2(corner.x / e1.z, (e0.y - corner.y) / e1.w);
    v.extent = vec2(e0.x / e1.z, e0.y / e1.w);
    v.tint = vec4(mix(l.fc.rgb, l.c.rgb, t), mix(l.fa.z, l.ay.w, t));
    v.info = vec4(mix(l.fa.x, l.fa.y, t), float(s), mix(l.e.x, l.e.y, t), fract(l.ax.w));
    vec3 n = cross(l.ax.xyz, l.ay.xyz);
    v.normal = vec4(length(n) > 1e-6 ? normalize(n) : vec3(0.0, 0.0, 1.0), mix(l.fc.w, l.c.w, t));
}
)";

// Coverage is half where alpha is 0.5: with alpha changing by 0.2 per pixel, 0.6 gives full
// coverage and 0.45 a quarter. Pixels without coverage are discarded so that they write no depth
// and hide nothing behind them. Dividing by `c.a` undoes the premultiplied picture before tinting.
// A back face turns its normal round, so it is lit from the side that is seen. With
// `BLENDED_EDGES` the result is premultiplied for blending; otherwise alpha only carries the
// coverage.
const char* const leaf3FS = R"(
layout(binding = 0) uniform sampler2DArray pictures;
layout(binding = 1) uniform sampler2DArray edges;

in Leaf3Varying {
    vec2 uv;
    flat vec4 tint;
    flat vec4 info;
    flat vec4 normal;
    flat vec2 extent;
} v;

layout(location = 0) out vec4 result;
layout(location = 1) out float nearness;

void main() {
    vec3 at = vec3(v.uv, v.info.y);
    vec4 c = texture(pictures, at);
    float depth = texture(edges, at).r;
    // A hard edge at alpha 0.5, one pixel wide: coverage from alpha softens it and depth stays exact. On
    // a target of one sample per pixel the same coverage blends the edge instead.
    float a = clamp((c.a - 0.5) / max(fwidth(c.a), 1e-4) + 0.5, 0.0, 1.0) * v.info.x;
    if (a <= 0.0) discard;
    vec3 rgb = c.rgb / max(c.a, 1e-4);

    vec3 colour = v.tint.rgb;
    vec3 normal = v.normal.xyz;
    if (!gl_FrontFacing) {
        colour = mix(colour, vec3(0.72, 0.78, 0.66), 0.35);
        normal = -normal;
    }
    colour = min(colour * mix(1.0, v.normal.w, misc.w) * (0.84 + 0.22 * max(dot(normal, light.xyz), 0.0)),
                 vec3(1.0));
    rgb = mix(rgb, setLum(colour, lum(rgb)), v.tint.a);
    rgb *= min(lum(colour) / 0.4, 1.0);

    rgb = leafMargins(rgb, colour, v.uv, v.extent, v.info.w, v.info.z, depth);
#ifdef BLENDED_EDGES
    result = vec4(rgb * a, a);
#else
    result = vec4(rgb, a);
#endif
    nearness = 1.0 - gl_FragCoord.z;
}
)";

// Three vertices without any buffer make one triangle with corners (-1, -1), (3, -1) and (-1, 3),
// which covers the whole target. Its own depth of 0 does not matter to the fading stage, which
// writes `gl_FragDepth` itself.
const char* const fill3VS = R"(
void main() {
    int id = gl_VertexID;
    vec2 p = vec2(float(2 * (id & 1)), float(id & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The part of the plant that moves by under a pixel in a cycle, faded from its picture at the start of
// the cycle (units 0 and 2, colour and nearness) to the one at its end (units 1 and 3) by the morph
// fraction. Its depth is the nearer of the two, so that what moves stays behind it wherever it stood at
// either end.
const char* const fade3FS = R"(
layout(binding = 0) uniform sampler2D fromPicture;
layout(binding = 1) uniform sampler2D toPicture;
layout(binding = 2) uniform sampler2D fromNearness;
layout(binding = 3) uniform sampler2D toNearness;
out vec4 result;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    result = mix(texelFetch(fromPicture, at, 0), texelFetch(toPicture, at, 0), misc.z);
    float near = max(texelFetch(fromNearness, at, 0).r, texelFetch(toNearness, at, 0).r);
    gl_FragDepth = 1.0 - near;
}
)";

// The order is fixed by GLSL: `#version` has to come first, the defines before the `#ifdef` that
// tests them, and helpers such as `lum` and `leafMargins` before the body that calls them.
// `defines` must end with its own line break, or the text after it would join the directive.
std::string stage(const char* body, const char* defines = "") {
    return std::string(prelude) + defines + plantShaderLuminosity() + plantShaderEdgeNoise() + body;
}

}  // namespace

// The sources are put together once, at the first call, which C++ makes safe from several threads;
// the reference stays good until the program ends.
const Plant3DShaderSource& plant3DShaderSource() {
    // The initialisers go by position and are all strings, so a swapped pair would still compile;
    // keep them in the order of the struct's members. The leaf fragment stage appears twice, first
    // for coverage from alpha, then for blended edges.
    static const Plant3DShaderSource source{stage(wood3VS),
                                            stage(wood3FS),
                                            stage(leaf3VS),
                                            stage(leaf3FS),
                                            stage(leaf3FS, "#define BLENDED_EDGES 1\n"),
                                            stage(fill3VS),
                                            stage(fade3FS)};
    return source;
}

}  // namespace verdany
