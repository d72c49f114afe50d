/*
 * Joins GLSL text pieces into the complete stages that draw a plant in 2D. A stage begins with the
 * shared prelude, because the version directive has to come first, and helper functions stand
 * before the body that calls them. Vertex stages blend an instance record between its two stored
 * states and spread it into a quad; fragment stages turn that quad into colour multiplied by
 * coverage, plus a place in the drawing order. The same wood and leaf bodies are joined with
 * different depth functions, so one body serves both the plain drawing and the one that skips
 * covered pixels.
 */
#include "render/plant_shader_source.h"

namespace verdany {

namespace {

// The luminosity functions of the W3C compositing and blending rules.
const char* const luminosity = R"(
float lum(vec3 c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

vec3 clipColor(vec3 c) {
    float l = lum(c);
    float lo = min(min(c.r, c.g), c.b);
    float hi = max(max(c.r, c.g), c.b);
    if (lo < 0.0) c = l + (c - l) * l / max(l - lo, 1e-5);
    if (hi > 1.0) c = l + (c - l) * (1.0 - l) / max(hi - l, 1e-5);
    return c;
}

vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lum(c))); }
)";

// Ragged leaf margins: value noise per cell of the picture and the browning front that follows it.
const char* const edgeNoise = R"(
float cellHash(vec2 cell, float seed) {
    return fract(sin(dot(cell, vec2(12.9898, 78.233)) + seed * 437.585) * 43758.5453);
}

// 1 where the browning front `front` has passed the pixel's (noisy) depth inside the leaf.
float edgeMask(float front, float depth, float n) {
    return clamp((front - depth * (0.45 + 1.1 * n)) / 0.07 + 0.5, 0.0, 1.0);
}

// The margins of a leaf picture: value noise on an 11 by 7 lattice over the picture, so that they come out
// ragged; with `edge` above 0 the thirst's yellow halo and browning front (past 1 the leaf dries), below 0
// the ivy's pale rim. `colour` is the leaf's tint, `depth` the pixel's distance inside the leaf.
vec3 leafMargins(vec3 rgb, vec3 colour, vec2 uv, vec2 extent, float seed, float edge, float depth) {
    vec2 g = uv / max(extent, vec2(1e-3)) * vec2(10.0, 6.0);
    vec2 cell = floor(g);
    vec2 f = g - cell;
    float below = mix(cellHash(cell, seed), cellHash(cell + vec2(1.0, 0.0), seed), f.x);
    float above = mix(cellHash(cell + vec2(0.0, 1.0), seed), cellHash(cell + vec2(1.0, 1.0), seed), f.x);
    float n = mix(below, above, f.y);

    if (edge > 0.001) {
        float front = min(edge, 1.0);
        float dry = clamp(edge - 1.0, 0.0, 1.0);
        float halo = edgeMask(min(front + 0.14, 1.0), depth, n) * (1.0 - dry);
        rgb = mix(rgb, setLum(vec3(0.72, 0.66, 0.22), lum(rgb)), 0.55 * halo);
        float em = edgeMask(front, depth, n) * (1.0 - dry);
        rgb = mix(rgb, setLum(vec3(0.42, 0.30, 0.16), lum(rgb)), em);
        rgb *= mix(1.0, 0.78, em) * mix(1.0, 0.85, dry);
    } else if (edge < -0.001) {
        float rim = clamp((0.13 + 0.05 * n - depth) / 0.11, 0.0, 1.0) * min(-edge, 1.0);
        vec3 pale = vec3(0.58, 0.60, 0.54) * clamp(lum(colour) / 0.15, 0.6, 1.0);
        rgb = mix(rgb, pale, rim * rim * 0.55);
    }
    return rgb;
}
)";

// Shared by every stage: the uniforms and the instance records. Positions are points with y up; `toClip`
// maps the view onto clip space. u[5] holds switches: rosette leaves hidden, other wood hidden, instances
// picked through the list at binding 3, fragments dropped where the order picture (texture unit 2) holds
// something later in the drawing order. The order counts wood from 1 and leaves from `leafOrder`, after
// all wood, in floats that hold every whole number below 2^24 exactly.
const char* const prelude = R"(#version 450 core
layout(std140, binding = 1) uniform Uniforms { vec4 u[6]; };

struct WoodInst { vec4 ab0; vec4 ab1; vec4 r; vec4 arc; vec4 ex; vec4 misc; vec4 color; vec4 collar; };
struct LeafInst { vec4 p; vec4 ang; vec4 tilt; vec4 c0; vec4 c1; vec4 fall; };

const float leafOrder = 8388608.0;

vec2 toClip(vec2 p) { return (p - u[0].xy) / u[0].zw * 2.0 - 1.0; }
)";

// The instance a vertex belongs to: by its number, or the one the list names.
const char* const picking = R"(
layout(std430, binding = 3) readonly buffer Picks { uint picks[]; };
int instance() { return u[5].z > 0.5 ? int(picks[gl_InstanceID]) : gl_InstanceID; }
)";

// The depths of wood and leaves. Drawn without a depth target, every piece lies at 0. Drawn over a
// first pass that keeps per pixel the depth of the last leaf covering it wholly, leaf i marks itself at
// 1 - (2i + 2) / 2^20 and is drawn at 1 - (2i + 3) / 2^20, all wood at 1 - 1 / 2^20: with a test of
// "nearer than kept", what lies under a later whole leaf is never shaded. Each depth is exact in a float.
const char* const flatDepths = R"(
float woodDepth() { return 0.0; }
float leafDepth(int i) { return 0.0; }
)";
// Later leaves get smaller depths, so the nearest mark left in a pixel belongs to the last leaf
// covering it wholly. Leaf 1 marks 1 - 4 / 2^20 and leaf 2 marks 1 - 6 / 2^20. There is no
// woodDepth here, so this text can only be joined with the leaf body; the wood body would not
// compile with it.
const char* const coverDepths = R"(
float leafDepth(int i) { return 1.0 - float(2 * i + 2) / 1048576.0; }
)";
// The odd numerators fall between the even ones of the marks. Leaf 1 is drawn at 1 - 5 / 2^20:
// nearer than its own mark at 4, so it does not hide itself, but farther than leaf 2's mark at 6,
// so it fails there. Wood, at 1, is farther than leaf 0's mark at 2 and loses to any whole leaf.
// Both passes must number the leaves alike, and the depth stays above 0 up to leaf 524286.
const char* const uncoveredDepths = R"(
float woodDepth() { return 1.0 - 1.0 / 1048576.0; }
float leafDepth(int i) { return 1.0 - float(2 * i + 3) / 1048576.0; }
)";
// Fragments under a later whole leaf are dropped before they are shaded; nothing writes depth then.
const char* const earlyTests = R"(
layout(early_fragment_tests) in;
)";

// The record holds two states of the piece, and color.w picks which of two fractions blends them.
// The low bits of the vertex number choose the side and the end of the quad. A piece of almost no
// length has no direction, so it is taken to point up rather than dividing by zero. A spin of -1e9
// means no spin; the fragment stage tests for more than -1e8, so the two values belong together.
// Orders start at 1, leaving 0 for no piece, and stop at 8388607, one below the first leaf.
const char* const woodVS = R"(
layout(std430, binding = 0) readonly buffer Wood { WoodInst wood[]; };

out WoodVarying {
    vec2 q;                // (across, along) in the piece's frame, points
    vec2 wp;               // the point in the plant's plane
    flat vec4 geo;         // L, ra, rb, spin
    flat vec4 arcs;        // arc length at a and b, exposure, opacity
    flat vec4 kinds;       // kind, band, bark offset, side facing the light
    flat vec3 color;
    flat vec4 collar;
    flat float order;      // place in the drawing order, counted from 1
} v;

void main() {
    int i = instance();
    WoodInst w = wood[i];
    // Rosette leaves go with the leaves when those are hidden, everything else with the wood.
    if ((w.misc.x > 2.5 ? u[5].x : u[5].y) > 0.5) {
        gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
        return;
    }
    float t = w.color.w > 0.5 ? u[1].y : u[4].w;
    vec2 a = mix(w.ab0.xy, w.ab1.xy, t);
    vec2 b = mix(w.ab0.zw, w.ab1.zw, t);
    float ra = max(mix(w.r.x, w.r.z, t), 0.02);
    float rb = max(mix(w.r.y, w.r.w, t), 0.02);
    float L = length(b - a);
    vec2 dir = L <= 1e-4 ? vec2(0.0, 1.0) : (b - a) / L;
    vec2 n = vec2(-dir.y, dir.x);

    // Half a pixel and more of margin so the antialiased edge is never cut by the quad.
    float aa = 1.5 / u[1].x;
    float R = max(ra, rb) + aa;
    float E = min(max(ra, rb), w.misc.w) + aa;
    float across = (gl_VertexID & 1) != 0 ? R : -R;
    float along = (gl_VertexID & 2) != 0 ? L + E : -E;
    vec2 pos = a + n * across + dir * along;

    float spin = -1e9;
    if (w.misc.x < 0.5 && w.color.z > 0.0) spin = mix(w.color.x, w.color.y, t) * w.color.z * dir.y;

    v.q = vec2(across, along);
    v.wp = pos;
    v.geo = vec4(L, ra, rb, spin);
    v.arcs = vec4(mix(w.arc.x, w.arc.z, t), mix(w.arc.y, w.arc.w, t), mix(w.ex.x, w.ex.y, t),
                  mix(w.ex.z, w.ex.w, t));
    v.kinds = vec4(w.misc.x, w.misc.y, w.misc.z, clamp(2.0 * dot(n, u[4].yz), -1.0, 1.0));
    v.color = w.color.rgb;
    v.collar = w.collar;
    v.order = float(min(i + 1, 8388607));
    gl_Position = vec4(toClip(pos), woodDepth(), 1.0);
}
)";

// Coverage comes from the distance to the outline in pixels: half a pixel inside gives 1, on the
// edge 0.5, half a pixel outside 0. In tubeDistance the early return for one circle swallowing the
// other keeps the square root's argument positive. With a collar radius of 4, the joint is clear
// within 1 point of the parent's axis, and it fades out between 40 and 48 points along the
// lateral. Bark blends in by width: none at 1.3 points, half at 2.55, full at 3.8. Colour leaves
// multiplied by coverage, and WoodVarying must match the vertex stage's block.
const char* const woodFS = R"(
layout(binding = 0) uniform sampler2D bark;
layout(binding = 2) uniform sampler2D above;

in WoodVarying {
    vec2 q;
    vec2 wp;
    flat vec4 geo;
    flat vec4 arcs;
    flat vec4 kinds;
    flat vec3 color;
    flat vec4 collar;
    flat float order;
} v;

// The colour, and for the order picture the place in the drawing order where it covers at least half of
// the pixel.
layout(location = 0) out vec4 result;
layout(location = 1) out float order;

// Distance to the tube between the circle of radius ra at (0, 0) and the one of radius rb at (0, L),
// mirrored across x.
float tubeDistance(vec2 q, float L, float ra, float rb) {
    q.x = abs(q.x);
    if (L < 1e-4 || abs(ra - rb) >= L) return min(length(q) - ra, length(q - vec2(0.0, L)) - rb);
    float b = (ra - rb) / L;
    float a = sqrt(1.0 - b * b);
    float k = dot(q, vec2(-b, a));
    if (k < 0.0) return length(q) - ra;
    if (k > a * L) return length(q - vec2(0.0, L)) - rb;
    return dot(q, vec2(a, b)) - ra;
}

float bandCov(float uu, float s, float side, float d, float rpx) {
    return clamp((s - abs(uu - side * d * (1.0 - s))) * rpx + 0.5, 0.0, 1.0);
}

vec3 darkStripe(vec3 body, float kd, float uu, float s, float d, float rpx) {
    return body * (1.0 - kd * bandCov(uu, s, -1.0, d, rpx));
}

vec3 lightStripe(vec3 body, float kl, float uu, float s, float d, float rpx) {
    float c = kl * bandCov(uu, s, 1.0, d, rpx);
    return body * (1.0 - c) + c;
}

vec3 volumeBands(vec3 body, float band, float uu, float d, float rpx) {
    int level = int(floor(band + 0.5));
    if (level == 1) {
        const float dark[3] = float[3](0.7, 0.45, 0.22);
        for (int i = 0; i < 3; ++i) body = darkStripe(body, 0.45 / 4.0, uu, dark[i], d, rpx);
        body = lightStripe(body, 0.12, uu, 0.4, d, rpx);
    } else if (level == 2) {
        const float dark[5] = float[5](0.75, 0.57, 0.4, 0.25, 0.12);
        const float light[2] = float[2](0.45, 0.25);
        for (int i = 0; i < 5; ++i) body = darkStripe(body, 0.45 / 6.0, uu, dark[i], d, rpx);
        for (int i = 0; i < 2; ++i) body = lightStripe(body, 0.12 / 2.0, uu, light[i], d, rpx);
    } else if (level == 3) {
        const float dark[6] = float[6](0.78, 0.64, 0.5, 0.37, 0.25, 0.14);
        const float light[3] = float[3](0.5, 0.36, 0.22);
        for (int i = 0; i < 6; ++i) body = darkStripe(body, 0.45 / 7.0, uu, dark[i], d, rpx);
        for (int i = 0; i < 3; ++i) body = lightStripe(body, 0.12 / 3.0, uu, light[i], d, rpx);
    }
    return body;
}

void main() {
    float L = v.geo.x;
    float ra = v.geo.y;
    float rb = v.geo.z;
    float spin = v.geo.w;
    float arcA = v.arcs.x;
    float arcB = v.arcs.y;
    float ex = v.arcs.z;
    float alpha = v.arcs.w;
    float kind = v.kinds.x;
    float d = v.kinds.w;
    vec2 q = v.q;
    float px = u[1].x;

    float tt = L <= 1e-4 ? 0.0 : clamp(q.y / L, 0.0, 1.0);
    float r = max(mix(ra, rb, tt), 1e-3);
    float uu = clamp(q.x / r, -1.0, 1.0);
    float along = mix(arcA, arcB, tt) + (q.y - tt * L);

    // The bark is sampled before anything is discarded, while the derivatives are still defined.
    float across = spin > -1e8 ? r * asin(uu) + spin : q.x;
    vec2 barkAt = vec2(across + v.kinds.z, along) / max(u[3].w, 1e-3);
    vec3 barkSample = textureGrad(bark, barkAt, dFdx(barkAt), dFdy(barkAt)).rgb;

    bool ribbon = kind > 2.5;
    bool stub = kind > 1.5 && !ribbon;
    float dist;
    float rho = 0.0;
    if (stub) {
        float ly = L * 0.5 + ra;
        rho = length(vec2(q.x / ra, (q.y - L * 0.5) / ly));
        dist = (rho - 1.0) * min(ra, ly);
    } else {
        dist = tubeDistance(q, L, ra, rb);
    }
    float a = clamp(0.5 - dist * px, 0.0, 1.0) * alpha;

    // A lateral's joint redrawn over its parent: clear near the parent's axis, faded along the lateral.
    float R = v.collar.w;
    if (R > 0.0) {
        vec2 axis = vec2(cos(v.collar.z), sin(v.collar.z));
        vec2 rel = v.wp - v.collar.xy;
        float dd = abs(rel.x * axis.y - rel.y * axis.x);
        a *= smoothstep(0.25 * R, 0.85 * R, dd) * (1.0 - smoothstep(10.0 * R, 12.0 * R, along));
        float side = smoothstep(0.45, 1.0, abs(q.x) / mix(ra, rb, tt));
        a *= 1.0 - side * (1.0 - smoothstep(0.75 * R, 1.05 * R, dd));
    }
    if (a <= 0.002) discard;
    // Drawn over a cached picture, a piece stays under whatever comes later in the drawing order.
    if (u[5].w > 0.5 && texelFetch(above, ivec2(gl_FragCoord.xy), 0).r > v.order) discard;

    vec3 colour;
    if (ribbon) {
        // A strap leaf seen flat: its own colour in the light, darker toward the margins, the side that
        // faces the light a little brighter.
        float sh = 0.5 + 0.5 * clamp(ex + 0.45, 0.0, 1.0);
        float lit = d >= 0.0 ? 1.0 : -1.0;
        colour = min(v.color * sh * mix(1.1, 0.74, uu * uu) * (1.0 + 0.1 * uu * lit), vec3(1.0));
    } else if (stub) {
        float edge = clamp((rho - 0.84) * min(ra, L * 0.5 + ra) * px + 0.5, 0.0, 1.0);
        colour = mix(v.color * mix(1.0, 0.88, smoothstep(0.5, 0.84, rho)), vec3(0.42, 0.37, 0.32), edge);
    } else if (kind > 0.5) {
        float lit = d >= 0.0 ? 1.0 : -1.0;
        colour = v.color * (1.0 + 0.22 * uu * lit) * mix(1.0, 0.75, smoothstep(0.6, 1.0, tt));
    } else {
        float w = 2.0 * r;
        vec3 body = mix(u[2].rgb, u[3].rgb, clamp((w / max(u[2].w, 1e-6) - 0.8) / 6.0, 0.0, 1.0));
        float sh = 0.5 + 0.5 * clamp(ex + 0.45, 0.0, 1.0);
        body = min(body * sh, vec3(1.0));
        float ba = clamp((w - 1.3) / 2.5, 0.0, 1.0);
        if (ba > 0.0) {
            vec3 tinted = mix(barkSample, setLum(u[3].rgb, lum(barkSample)), u[4].x);
            tinted *= 1.0 - (1.0 - sh) * 0.6;
            body = mix(body, tinted, ba);
        }
        colour = volumeBands(body, v.kinds.y, uu, d, r * px);
    }
    result = vec4(colour * a, a);
    order = a >= 0.5 ? v.order : 0.0;
}
)";

// The whole part of fall.x is the picture and its fraction the noise seed: 3.25 means slice 3 with
// seed 0.25. A sprite takes two table entries, hence the halved length. The corner is moved so
// that the leaf's base is the origin, turned upright, scaled, and only then turned to the leaf's
// angle; tilt has to squash it before that last turn, or it would flatten along the wrong axis. A
// size of 50 for a picture length of 200 scales by 0.25. The second texture coordinate is flipped,
// since corners count upward from the bottom.
const char* const leafVS = R"(
layout(std430, binding = 0) readonly buffer Leaves { LeafInst leaves[]; };
layout(std430, binding = 2) readonly buffer Sprites { vec4 sprites[]; };

out LeafVarying {
    vec2 uv;
    flat vec4 tint;    // colour and amount
    flat vec4 info;    // opacity, slice, thirst edge, noise seed
    flat vec2 extent;  // the sprite's share of its slice
    flat float order;  // place in the drawing order
} v;

vec2 turn(vec2 p, float angle) {
    float c = cos(angle);
    float s = sin(angle);
    return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}

void main() {
    int i = instance();
    LeafInst l = leaves[i];
    float t = l.fall.y > 0.5 ? u[1].y : u[4].w;
    vec2 p = mix(l.p.xy, l.p.zw, t);
    float angle = mix(l.ang.x, l.ang.y, t);
    float size = mix(l.ang.z, l.ang.w, t);
    float tilt = mix(l.tilt.x, l.tilt.y, t);
    float opacity = size <= 0.01 ? 0.0 : mix(l.tilt.z, l.tilt.w, t);

    // An index beyond the table would read past the buffer; it falls back to the last picture.
    int count = sprites.length() / 2;
    int s = clamp(int(floor(l.fall.x)), 0, max(count - 1, 0));
    vec4 e0 = sprites[2 * s];      // w, h, base
    vec4 e1 = sprites[2 * s + 1];  // rotation, length, slice W, H

    vec2 corner = vec2((gl_VertexID & 1) != 0 ? e0.x : 0.0, (gl_VertexID & 2) != 0 ? e0.y : 0.0);
    vec2 q = turn(corner - e0.zw, -e1.x);
    float f = size / max(e1.y, 1.0);
    q = turn(q * vec2(f, f * tilt), angle);

    v.uv = vec2(corner.x / e1.z, (e0.y - corner.y) / e1.w);
    v.tint = mix(l.c0, l.c1, t);
    v.info = vec4(opacity, float(s), mix(l.fall.z, l.fall.w, t), fract(l.fall.x));
    v.extent = vec2(e0.x / e1.z, e0.y / e1.w);
    v.order = leafOrder + float(min(i, 8388607));
    // An invisible leaf collapses to a point outside the view and costs no fragments.
    gl_Position = opacity > 0.0 ? vec4(toClip(p + q), leafDepth(i), 1.0) : vec4(2.0, 2.0, 0.0, 1.0);
}
)";

// The picture's colour is divided by its alpha first, because tinting and margins work on plain
// colour, and is multiplied by the final coverage at the end. The tint replaces hue but keeps the
// pixel's luminosity; a tint of luminosity 0.2 then halves the brightness, while 0.4 or more
// leaves it alone. The test against the order picture is strict, so a leaf recorded there itself
// is still drawn: where leaf 2 is recorded, leaf 1 is dropped and leaf 2 stays.
const char* const leafFS = R"(
layout(binding = 0) uniform sampler2DArray pictures;
layout(binding = 1) uniform sampler2DArray edges;
layout(binding = 2) uniform sampler2D above;

in LeafVarying {
    vec2 uv;
    flat vec4 tint;
    flat vec4 info;
    flat vec2 extent;
    flat float order;
} v;

layout(location = 0) out vec4 result;
layout(location = 1) out float order;

void main() {
    vec3 at = vec3(v.uv, v.info.y);
    vec4 c = texture(pictures, at);
    float depth = texture(edges, at).r;
    float a = c.a * v.info.x;
    if (a < 0.003) discard;
    if (u[5].w > 0.5 && texelFetch(above, ivec2(gl_FragCoord.xy), 0).r > v.order) discard;
    vec3 rgb = c.rgb / max(c.a, 1e-4);

    vec3 tint = v.tint.rgb;
    rgb = mix(rgb, setLum(tint, lum(rgb)), v.tint.a);
    rgb *= min(lum(tint) / 0.4, 1.0);

    rgb = leafMargins(rgb, tint, v.uv, v.extent, v.info.w, v.info.z, depth);
    result = vec4(rgb * a, a);
    order = a >= 0.5 ? v.order : 0.0;
}
)";

// The first pass of a drawing that skips what later leaves cover: a leaf's pixels that it covers wholly
// keep its depth; the colour stays as it was.
const char* const leafCoverFS = R"(
layout(binding = 0) uniform sampler2DArray pictures;

in LeafVarying {
    vec2 uv;
    flat vec4 tint;
    flat vec4 info;
    flat vec2 extent;
    flat float order;
} v;

layout(location = 0) out vec4 result;

void main() {
    vec4 c = texture(pictures, vec3(v.uv, v.info.y));
    float a = c.a * v.info.x;
    if (a < 1.0) discard;
    result = vec4(0.0);
}
)";

// Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), one triangle that reaches past the
// view and covers it whole without any vertex buffer. It passes nothing on, so the fragment stages
// used with it find their texel from the pixel position.
const char* const copyVS = R"(
void main() {
    int id = gl_VertexID;
    vec2 p = vec2(float(2 * (id & 1)), float(id & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Reads the texel with the pixel's own number, unfiltered: the pixel centred at 10.5 takes texel
// 10. The picture must therefore line up with the target and be at least as large, since a fetch
// outside it has no defined result.
const char* const copyFS = R"(
layout(binding = 0) uniform sampler2D picture;
out vec4 result;
void main() { result = texelFetch(picture, ivec2(gl_FragCoord.xy), 0); }
)";

// The part of the plant that changes by under a pixel in a cycle, faded from its picture at the start of
// the cycle (units 0 and 2, colour and drawing order) to the one at its end (units 1 and 3) by u[4].w.
// Such a part changes its colour and light linearly and its edges by under a pixel, which a fade of the
// two pictures shows as drawing it at each fraction would.
const char* const fadeFS = R"(
layout(binding = 0) uniform sampler2D fromPicture;
layout(binding = 1) uniform sampler2D toPicture;
layout(binding = 2) uniform sampler2D fromOrder;
layout(binding = 3) uniform sampler2D toOrder;
layout(location = 0) out vec4 result;
layout(location = 1) out float order;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    float w = u[4].w;
    result = mix(texelFetch(fromPicture, at, 0), texelFetch(toPicture, at, 0), w);
    order = w < 0.5 ? texelFetch(fromOrder, at, 0).r : texelFetch(toOrder, at, 0).r;
}
)";

// `before` goes straight after the prelude, behind the version directive and ahead of any
// function. The luminosity functions must precede the edge noise, whose leafMargins calls lum and
// setLum.
std::string stage(const char* body, const char* before = "") {
    // The first operand has to be a std::string, as two character pointers cannot be added.
    return std::string(prelude) + before + luminosity + edgeNoise + body;
}

// The body calls instance() and a depth function, so both pieces stand before it, and picking
// reads `u`, which the prelude declares. `depths` must define the function that this body calls.
std::string pickingStage(const char* body, const char* depths) {
    return std::string(prelude) + luminosity + edgeNoise + picking + depths + body;
}

}  // namespace

// A fragment without a version directive, to be placed after one in the program that takes it in.
// The text is a constant and stays valid for the whole run.
const char* plantShaderLuminosity() {
    return luminosity;
}

// Does not compile alone: the luminosity text has to come before it.
const char* plantShaderEdgeNoise() {
    return edgeNoise;
}

// The strings are joined on the first call and kept until the program ends, so callers may hold on
// to the reference. Initialisation of a local static is thread-safe, and the fields must be named
// in the order the struct declares them.
const PlantShaderSource& plantShaderSource() {
    static const PlantShaderSource source{
        .woodVS = pickingStage(woodVS, flatDepths),
        .woodFS = stage(woodFS),
        .leafVS = pickingStage(leafVS, flatDepths),
        .leafFS = stage(leafFS),
        .copyVS = stage(copyVS),
        .copyFS = stage(copyFS),
        .fadeFS = stage(fadeFS),
        .leafCoverVS = pickingStage(leafVS, coverDepths),
        .leafCoverFS = stage(leafCoverFS),
        .uncoveredWoodVS = pickingStage(woodVS, uncoveredDepths),
        .uncoveredWoodFS = stage(woodFS, earlyTests),
        .uncoveredLeafVS = pickingStage(leafVS, uncoveredDepths),
        .uncoveredLeafFS = stage(leafFS, earlyTests),
    };
    return source;
}

}  // namespace verdany
