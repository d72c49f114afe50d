/*
 * Turns the plant's nodes into triangles for bark tubes and buds, each vertex holding its state at
 * the end of the cycle and, in f, the one it starts from. tubes() follows each axis, smooths it
 * into samples, gives these width, tint and light, and joins rings of vertices along them, while
 * buds() sets small cones on the nodes. Both leave a summary in out_, the counterpart of the past_
 * they read, matched by key. vanishingTubes() must run after tubes(), because it shrinks away the
 * past axes that are not in newAxes_.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

#include "core/smoothstep.h"
#include "render/axis_samples.h"
#include "render/display_widths.h"
#include "render/draw_colors.h"
#include "render/draw_state.h"
#include "render/hash01.h"
#include "render/plant3d_build.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;

// Most pieces of one segment and most bark repeats around a ring. Real wood needs a handful; a node
// astray far off screen must neither overflow the conversion nor fill the memory with vertices.
constexpr double kMostPieces = 1024;

// Int(x) for a count, clamped to 0..kMostPieces; a value that is no number counts 0.
int64_t whole(double x) {
    // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
    // is sorted out first. Infinity becomes 1024.
    return std::isnan(x) ? 0 : static_cast<int64_t>(std::clamp(x, 0.0, kMostPieces));
}

double ringRadius(double w) {
    return std::max(w, 0.2) / 2;
}

// The widest wood, in pixels, that a ring of each number of sides outlines within half a pixel:
// r (1 - cos(pi / n)) <= 0.5 with r half the width.
constexpr struct {
    // The widest width is 1 / (1 - cos(pi / n)): for 6 sides 1 / 0.134 = 7.46. Entries must rise,
    // since ringSides takes the first that fits.
    int64_t sides;
    double widest;
} kRingsOnScreen[] = {{3, 2.0}, {4, 3.41}, {6, 7.46}, {8, 13.1}, {10, 20.4}};

Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return 0.5 *
           (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

// `u` with its component along the unit `T` taken out and normalised; the first basis vector of T when
// nothing is left.
Vec3 transported(const Vec3& u, const Vec3& T) {
    const Vec3 w = u - T * u.dot(T);
    return w.length() < 1e-6 ? T.basis().first : w.unit();
}

struct Sample {
    Vec3 pt;
    double w = 0;
    int64_t node = 0;  // list position of the internode it lies on
    bool knot = false;
};

}  // namespace

// Neighbouring rings of one tube can get different numbers of sides from this, which is why stitch
// exists beside connect. With ringPxPerPt 2, a 3 point twig is 6 pixels wide and gets 6 sides.
int64_t ringSides(double width, const MeshDetail& detail) {
    if (detail.ringPxPerPt > 0) {
        const double onScreen = width * detail.ringPxPerPt;
        for (const auto& rings : kRingsOnScreen)
            if (onScreen <= rings.widest) return rings.sides;
        return 12;
    }
    // By width in points: the thinner the wood, the fewer.
    if (width < 0.7) return 3;
    if (width < 1.5) return 4;
    if (width < 3) return 6;
    if (width < 6) return 8;
    if (width < 12) return 10;
    return 12;
}

// Appends segs + 1 vertices. The last lies where the first does, but its u is larger by barkSize *
// repeats, so the bark does not run backwards across the seam, and a whole number of repeats lets
// the picture meet itself there. With w0 0 the start radius is 0 as well, so the ring opens out of
// the single point c0.
Plant3DBuild::Ring Plant3DBuild::ring(const Vec3& c, const Vec3& T, const Vec3& u, double r, int64_t segs,
                                      int64_t repeats, double arc, double ex, double w, double offset,
                                      const Vec3& c0, double w0, double ex0, const Float4& color) {
    const Ring made{nextVertex(), segs};
    const Vec3 v = T.cross(u);
    const double r0 = w0 > 0 ? ringRadius(w0) : 0;
    const double barkSize = kit_.barkSize;
    for (int64_t i = 0; i <= segs; ++i) {
        const double theta = 2 * pi * double(i) / double(segs);
        const Vec3 d = u * std::cos(theta) + v * std::sin(theta);
        Wood3Vertex vertex;
        vertex.p = float4(c + d * r, w);
        vertex.n = float4(d, ex);
        vertex.uv = {float(offset + barkSize * double(repeats) * double(i) / double(segs)), float(arc), 0,
                     float(ex0)};
        vertex.c = color;
        vertex.f = float4(c0 + d * r0, w0);
        mesh_.woodVertices.push_back(vertex);
    }
    return made;
}

void Plant3DBuild::triangle(uint32_t a, uint32_t b, uint32_t c) {
    mesh_.woodIndices.insert(mesh_.woodIndices.end(), {a, b, c});
}

// Both rings must have segs + 1 vertices. The last quad ends on the doubled seam vertices, so no
// index wraps round.
void Plant3DBuild::connect(uint32_t a, uint32_t b, int64_t segs) {
    for (uint32_t i = 0; i < uint32_t(segs); ++i) {
        triangle(a + i, a + i + 1, b + i);
        triangle(a + i + 1, b + i + 1, b + i);
    }
}

// Joins rings with different numbers of sides by walking both at once by angle. Each step on
// either ring makes one triangle, na + nb in all.
void Plant3DBuild::stitch(uint32_t a, int64_t na, uint32_t b, int64_t nb) {
    int64_t j = 0;
    for (int64_t i = 0; i < nb; ++i) {
        // Ring a steps when its next corner, at (j + 1) / na of the turn, is not beyond b's at (i
        // + 1) / nb; multiplied out, the test stays in integers. With na 4 and nb 6, a steps at i
        // = 1, 2, 4 and 5.
        while (j < na && na * (i + 1) >= (j + 1) * nb) {
            triangle(a + uint32_t(j), a + uint32_t(j + 1), b + uint32_t(i));
            ++j;
        }
        triangle(a + uint32_t(j), b + uint32_t(i + 1), b + uint32_t(i));
    }
    for (; j < na; ++j) triangle(a + uint32_t(j), a + uint32_t(j + 1), b + uint32_t(nb));
}

// A fan round a centre vertex. Unlike ring it doubles no seam vertex, because uv holds the place
// on the disc, measured from its centre, so the last triangle can wrap to the first rim vertex.
// All vertices share the normal N, which also sets the winding through v.
void Plant3DBuild::disc(const Vec3& c, const Vec3& N, const Vec3& u, double r, int64_t segs, double w,
                        double ex, double kind, const RGB& color, const Vec3& c0, double w0, double ex0) {
    // The start radius keeps the proportion of the widths: r 2 with w 4 and w0 1 starts at 0.5.
    // The floor of 0.001 avoids a division by zero.
    const double r0 = w0 > 0 ? r * w0 / std::max(w, 0.001) : 0;
    const uint32_t centre = nextVertex();
    // uv.z tells the surfaces apart: tubes and base discs write 0, buds 1, cut faces 2. A cut face
    // carries its radius in the fourth colour component, where tubes carry the cover of their
    // tint.
    const Float4 colour = float4(color, kind > 1.5 ? r : 0);
    Wood3Vertex mid;
    mid.p = float4(c, w);
    mid.n = float4(N, ex);
    mid.uv = {0, 0, float(kind), float(ex0)};
    mid.c = colour;
    mid.f = float4(c0, w0);
    mesh_.woodVertices.push_back(mid);
    const Vec3 v = N.cross(u);
    for (int64_t i = 0; i < segs; ++i) {
        const double theta = 2 * pi * double(i) / double(segs);
        const Vec3 d = u * std::cos(theta) + v * std::sin(theta);
        Wood3Vertex rim = mid;
        rim.p = float4(c + d * r, w);
        rim.uv = {float(r * std::cos(theta)), float(r * std::sin(theta)), float(kind), float(ex0)};
        rim.f = float4(c0 + d * r0, w0);
        mesh_.woodVertices.push_back(rim);
    }
    for (int64_t i = 0; i < segs; ++i) {
        triangle(centre, centre + 1 + uint32_t(i), centre + 1 + uint32_t((i + 1) % segs));
    }
}

Float4 Plant3DBuild::stemTint(int64_t i, bool knot) const {
    if (!rosette_) return {};
    if (Plant3DMesh::falsi()) return {1, 0, 1, 1};
    const Rosette& ro = *rosette_;
    const double age = m_.yuccaRingAge(i);
    const double yellow = ro.greenLive > 0 ? m_.yuccaRingYellow(i).value_or(1) : 1;
    const std::optional<double> gone = m_.yuccaRingGone(i);
    const double g = ro.greenCycles;
    // E leads from the young colour to the leaf colour over the first half of greenCycles, F from
    // green to bark over the second. With 4 cycles, E reaches 1 at age 2, and F falls from 1 at
    // age 2 to 0 at age 4.
    const double E = smoothstep(age / (g / 2));
    const double F = 1 - smoothstep((age - g / 2) / (g - g / 2));
    const RGB& young = look_.young;
    const RGB& leaf = look_.leaf;
    const RGB green{young.r + (1.25 * leaf.r - young.r) * E, young.g + (1.25 * leaf.g - young.g) * E,
                    young.b + (1.25 * leaf.b - young.b) * E};
    const RGB bark{1.3 * look_.barkOld.r, 1.3 * look_.barkOld.g, 1.3 * look_.barkOld.b};
    RGB rgb{bark.r + (green.r - bark.r) * F, bark.g + (green.g - bark.g) * F,
            bark.b + (green.b - bark.b) * F};
    double cover = F + (1 - F) * (ro.barkLight + (gone ? ro.ringFade * std::min(*gone / 10, 1.0) : 0));
    if (knot && yellow >= 1) {
        return float4(RGB{rgb.r * ro.ringDark, rgb.g * ro.ringDark, rgb.b * ro.ringDark},
                      std::max(cover, 0.6));
    }
    // At yellow 0 the ring shows the fresh colour with full cover, at 1 the tint worked out above.
    // A cover of 0.4 at yellow 0.5 becomes 1 - 0.6 * 0.5 = 0.7.
    if (yellow < 1) {
        RGB fresh{1.25 * leaf.r, 1.25 * leaf.g, 1.25 * leaf.b};
        const double t = ro.baseLight;
        if (t > 0) {
            const double r = 1.25 * std::min(young.r * 1.15 + 0.08, 1.0);
            const double gg = 1.25 * std::min(young.g * 1.1 + 0.03, 1.0);
            const double b = young.b * 0.7 * 1.25;
            fresh = {fresh.r + (r - fresh.r) * t, fresh.g + (gg - fresh.g) * t, fresh.b + (b - fresh.b) * t};
        }
        rgb = {fresh.r + (rgb.r - fresh.r) * yellow, fresh.g + (rgb.g - fresh.g) * yellow,
               fresh.b + (rgb.b - fresh.b) * yellow};
        cover = 1 + (cover - 1) * yellow;
    }
    return float4(rgb, cover);
}

void Plant3DBuild::tubes() {
    const auto& nodes = m_.nodes;
    const int64_t count = std::ssize(nodes);
    const std::map<int64_t, int64_t> cuts = stubAges(m_);
    const double barkSize = kit_.barkSize;
    auto circumference = [&](double r) { return barkSize > 0 ? 2 * pi * r / barkSize : 1.0; };

    std::vector<Vec3> raw;
    std::vector<double> rawW;
    std::vector<int64_t> rawNode;
    std::vector<Sample> samples;
    for (int64_t first = 0; first < count; ++first) {
        const Node& n = node(first);
        if (n.removed || n.yuccaLeaf) continue;
        const bool hasParent = valid(n.parent);
        // A node that its parent names as axisChild is reached by following the parent's axis, so
        // only first nodes of axes start a tube.
        if (hasParent && node(*n.parent).axisChild == first) continue;
        ++mesh_.axisCount;
        // The axis this one branches from; read only with `hasParent`.
        const int64_t parent = hasParent ? *n.parent : 0;

        // 1. The raw chain along the axis.
        raw.assign(1, n.s3());
        rawW.assign(1, hasParent ? std::min(drawn(first), drawn(parent)) : drawn(first));
        rawNode.assign(1, first);
        for (int64_t at = first;;) {
            raw.push_back(nodeEnd(at));
            rawW.push_back(drawn(at));
            rawNode.push_back(at);
            const std::optional<int64_t> next = node(at).axisChild;
            // Demanding a larger list position at every step guarantees an end even if the
            // axisChild links form a loop.
            if (!valid(next) || *next <= at || node(*next).removed) break;
            at = *next;
        }
        const int64_t last = rawNode.back();

        // 2. Smoothed samples: straight stretches stay single, turning ones get Catmull-Rom pieces.
        samples.assign(1, Sample{raw[0], rawW[0], rawNode[0], false});
        const size_t lastRaw = raw.size() - 1;
        for (size_t k = 0; k + 1 < raw.size(); ++k) {
            const Vec3& p1 = raw[k];
            const Vec3& p2 = raw[k + 1];
            const Vec3& p0 = raw[k == 0 ? 0 : k - 1];
            const Vec3& p3 = raw[std::min(k + 2, lastRaw)];
            const double L = (p2 - p1).length();
            if (L < 1e-4) continue;
            // A segment too long for its length to be a number turns no less for it: its turn is taken
            // on the vectors scaled down exactly, by a power of two.
            const auto measurable = [](const Vec3& v) {
                return std::isfinite(v.length()) ? v : v * 0x1p-600;
            };
            // These are the curve's directions at the two ends of the segment, so the angle
            // between them is how far it bends. At the ends of the chain the missing neighbour is
            // replaced by the end point itself.
            const Vec3 a = measurable(p3 - p1);
            const Vec3 b = measurable(p2 - p0);
            const double turn = a.length() <= 1e-6 || b.length() <= 1e-6 ? 0 : a.angle(b);
            // Only the stretch that can be seen is cut finely; the rest goes straight to it.
            auto [t0, t1] = shown_ ? shown_->span(p1, p2) : std::pair(0.0, 1.0);
            // Measured on the stretch itself: the whole length of a segment far off may be no number.
            double seen = ((p2 - p1) * (t1 - t0)).length();
            if (!std::isfinite(seen)) seen = 0;
            // A segment wholly out of sight is one straight piece.
            if (!(t0 < t1)) std::tie(t0, t1) = std::pair(0.0, 1.0);
            // The count grows with length times turn, but a bend is not cut into pieces shorter
            // than about 1.5 points. 6 points turning by 0.5 radians give min(4, 2 + 1) = 3; a
            // straight segment gives 1 whatever its length.
            int64_t pieces =
                std::min<int64_t>(std::max<int64_t>(1, whole(seen / 1.5)), whole(seen * turn / 1.2) + 1);
            if (rosette_) pieces = std::max<int64_t>(pieces, 3);
            auto sample = [&](double t, bool knot) {
                samples.push_back({catmullRom(p0, p1, p2, p3, t), rawW[k] + t * (rawW[k + 1] - rawW[k]),
                                   rawNode[k + 1], knot});
            };
            if (t0 > 0) sample(t0, false);
            // Only the sample at t = 1 is a knot. It comes from this loop when the visible stretch
            // reaches the end, otherwise from the extra sample after it.
            for (int64_t i = 1; i <= pieces; ++i)
                sample(t0 + (t1 - t0) * double(i) / double(pieces), i == pieces && t1 == 1);
            if (t1 < 1) sample(1, true);
        }
        // 3. Too short for a tube.
        if (samples.size() < 2) continue;
        const size_t S = samples.size();

        // 4. and 5. Arc lengths, then the widths: flare, taper, rings, junction.
        std::vector<double> arc(S, 0.0);
        std::vector<double> w(S);
        for (size_t k = 0; k < S; ++k) {
            w[k] = samples[k].w;
            if (k > 0) arc[k] = arc[k - 1] + (samples[k].pt - samples[k - 1].pt).length();
        }
        if (hasParent) {
            // The flare adds up to 70 percent at the base and dies away over L, without widening
            // beyond 0.9 of the parent. A 2 point branch on a 10 point parent has L 4.4 and starts
            // at 3.4.
            const double L = std::max(w[0] * 2.2, 2.5);
            const double pw = drawn(parent);
            for (size_t k = 0; k < S && arc[k] < 5 * L; ++k)
                w[k] = std::min(std::max(0.9 * pw, w[k]), w[k] * (1 + 0.7 * std::exp(-arc[k] / L)));
        }
        if (!node(last).stub && drawn(last) < 2) taperTip(w, arc);
        if (rosette_) {
            for (size_t k = 0; k < S; ++k) {
                if (!samples[k].knot) continue;
                const std::optional<double> yellow = m_.yuccaRingYellow(samples[k].node);
                if (rosette_->greenLive > 0 && yellow && *yellow < 1) continue;
                w[k] *= rosette_->ringBump;
            }
        }
        // Up to arc length h a thinner branch takes the parent's full width, then the excess
        // decays. On a 10 point parent a sample 2 wide becomes 10 at arc 5 and 2 + 8 * 0.37 = 4.9
        // at arc 10. This comes after the taper, so a tapered twig still meets its parent at full
        // width.
        if (hasParent) {
            const double a0 = drawn(parent);
            const double h = a0 / 2;
            const double scale = std::max(h, 1.5);
            for (size_t k = 0; k < S; ++k)
                if (w[k] < a0) w[k] += (a0 - w[k]) * std::exp(-std::max(arc[k] - h, 0.0) / scale);
        }

        // 6. Tint, light and the start state of every sample.
        const int64_t key = n.id;
        std::vector<Float4> tint(S);
        std::vector<double> ex(S);
        std::vector<Vec3> c0(S);
        std::vector<double> w0(S);
        std::vector<double> ex0(S);
        for (size_t k = 0; k < S; ++k) {
            tint[k] = stemTint(samples[k].node, samples[k].knot);
            ex[k] = exposure(samples[k].pt);
            c0[k] = samples[k].pt;
            w0[k] = w[k];
            ex0[k] = ex[k];
            // Without a past, start and end are equal and the sample stands still.
            if (past_ == nullptr) continue;
            // Wood that existed keeps its place and changes only width and light, read from the
            // past axis at the same arc length. New wood starts at its anchor with width 0.
            if (existed(samples[k].node)) {
                if (const auto before = past_->profile(key, arc[k])) {
                    w0[k] = before->w;
                    ex0[k] = before->ex;
                }
            } else {
                c0[k] = anchor(samples[k].node);
                w0[k] = 0;
            }
            // 7. How far anything moves in this cycle.
            mesh_.maxMove =
                std::max({mesh_.maxMove, (samples[k].pt - c0[k]).length(), std::abs(w[k] - w0[k]) / 2});
        }

        // 8. The summary for the next mesh.
        Axis3Past summary;
        summary.arc.reserve(S);
        summary.w.reserve(S);
        summary.ex.reserve(S);
        summary.pts.reserve(S);
        for (size_t k = 0; k < S; ++k) {
            summary.arc.push_back(float(arc[k]));
            summary.w.push_back(float(w[k]));
            summary.ex.push_back(float(ex[k]));
            summary.pts.push_back(samples[k].pt);
        }
        // Stored before the summaryOnly_ exit, so a build without triangles still leaves a past
        // for the next. The entry in newAxes_ keeps vanishingTubes from fading this axis.
        out_.axes[key] = std::move(summary);
        newAxes_.insert(key);
        if (summaryOnly_) continue;

        // 9. and 10. Tangents and frames carried along the axis without twisting.
        std::vector<Vec3> T(S);
        T[0] = (samples[1].pt - samples[0].pt).unit();
        for (size_t k = 1; k < S; ++k) {
            const Vec3 d = samples[std::min(k + 1, S - 1)].pt - samples[k - 1].pt;
            T[k] = d.length() > 1e-6 ? d.unit() : T[k - 1];
        }
        std::vector<Vec3> U(S);
        Vec3 u = T[0].basis().first;
        for (size_t k = 0; k < S; ++k) {
            // Each frame is derived from the one before. Independent bases could jump between
            // samples and twist the bark.
            u = transported(u, T[k]);
            U[k] = u;
        }

        // 11. to 13. Rings with bark repeats that change only when the circumference clearly asks.
        const double offset = barkSize * hash01(key, 77);
        Ring previous;
        int64_t repeats = 0;
        for (size_t k = 0; k < S; ++k) {
            const double r = ringRadius(w[k]);
            const int64_t segs = ringSides(w[k], detail_);
            const double c = circumference(r);
            int64_t wanted = std::max<int64_t>(1, whole(std::round(c)));
            // The count holds until c is at least 0.8 away: from 3, a circumference of 3.7 keeps 3
            // where rounding gives 4, and 3.9 changes to 4. Otherwise a width wavering around 3.5
            // would switch again and again.
            if (k > 0 && (std::abs(c - double(repeats)) < 0.8 || (repeats == 1 && c < 1.6))) wanted = repeats;
            if (k == 0) {
                previous = ring(samples[k].pt, T[k], U[k], r, segs, wanted, arc[k], ex[k], w[k], offset,
                                c0[k], w0[k], ex0[k], tint[k]);
            } else {
                // This ring ends the piece behind it, so it still uses the old count of repeats.
                const Ring here = ring(samples[k].pt, T[k], U[k], r, segs, repeats, arc[k], ex[k], w[k],
                                       offset, c0[k], w0[k], ex0[k], tint[k]);
                if (here.segs == previous.segs) {
                    connect(previous.first, here.first, segs);
                } else {
                    stitch(previous.first, previous.segs, here.first, here.segs);
                }
                previous = here;
                // A second ring in the same place begins the next piece with the new count. One
                // shared ring would give the two ends of a piece different repeats and shear the
                // bark.
                if (wanted != repeats) {
                    previous = ring(samples[k].pt, T[k], U[k], r, segs, wanted, arc[k], ex[k], w[k], offset,
                                    c0[k], w0[k], ex0[k], tint[k]);
                }
            }
            repeats = wanted;
            grow(samples[k].pt, r);
        }

        // 14. A root closes its base with a disc.
        if (!hasParent) {
            disc(samples[0].pt, T[0] * -1.0, U[0], ringRadius(w[0]), ringSides(w[0], detail_), w[0], ex[0], 0,
                 RGB{}, c0[0], w0[0], ex0[0]);
        }

        // 15. A cut stub ends in its cut surface, anything else in a pointed apex.
        const size_t e = S - 1;
        if (node(last).stub) {
            const auto cutAt = cuts.find(node(last).id);
            const double age = cutAt == cuts.end() ? 0 : double(m_.cycle - cutAt->second);
            const RGB face = stubColor(age, std::max(w[e], 0.6) / 2, look_);
            disc(samples[e].pt, T[e], U[e], ringRadius(w[e]), previous.segs, w[e], ex[e], 2, face, c0[e],
                 w0[e], ex0[e]);
        } else {
            const double r = ringRadius(w[e]);
            const Vec3 apex = samples[e].pt + T[e] * std::max(r * 1.2, 0.15);
            const double apexLight = exposure(apex);
            // The apex starts above the end by what the old width asks. For new wood it starts in
            // the anchor itself, like the collapsed ring below it.
            const Vec3 start = w0[e] == 0 ? c0[e] : c0[e] + T[e] * std::max(ringRadius(w0[e]) * 1.2, 0.15);
            Wood3Vertex top;
            top.p = float4(apex, w[e]);
            top.n = float4(T[e], apexLight);
            top.uv = {float(offset), float(arc[e] + r), 0, float(past_ != nullptr ? ex0[e] : apexLight)};
            top.c = tint[e];
            top.f = float4(start, w0[e]);
            const uint32_t at = nextVertex();
            mesh_.woodVertices.push_back(top);
            for (uint32_t i = 0; i < uint32_t(previous.segs); ++i)
                triangle(previous.first + i, previous.first + i + 1, at);
            grow(apex, 0);
        }
    }
}

// Draws the past axes that are gone from this mesh and that fades() admits, shrinking to their
// centre line: each ring ends at width 0 and starts at the stored width.
void Plant3DBuild::vanishingTubes() {
    if (past_ == nullptr) return;
    const double barkSize = kit_.barkSize;
    for (const auto& [key, axis] : past_->axes) {
        if (newAxes_.contains(key) || axis.pts.size() < 2 || !fades(key)) continue;
        const size_t S = std::min({axis.pts.size(), axis.w.size(), axis.ex.size(), axis.arc.size()});
        if (S < 2) continue;
        std::vector<Vec3> p(S);
        for (size_t k = 0; k < S; ++k) p[k] = axis.pts[k] + shift_;
        // One number of sides, taken from the widest sample, serves the whole axis, so connect is
        // enough and stitch is not needed.
        const double widest = *std::max_element(axis.w.begin(), axis.w.begin() + std::ptrdiff_t(S));
        const int64_t segs = ringSides(widest, detail_);
        const int64_t repeats =
            barkSize > 0 ? std::max<int64_t>(1, whole(std::round(double(axis.w[0]) * pi / barkSize))) : 1;
        const double offset = barkSize * hash01(key, 77);
        Vec3 u = (p[1] - p[0]).unit().basis().first;
        Ring previous;
        for (size_t k = 0; k < S; ++k) {
            const Vec3 d = p[std::min(k + 1, S - 1)] - p[k == 0 ? 0 : k - 1];
            const Vec3 T = d.length() < 1e-6 ? Vec3::up : d.unit();
            u = transported(u, T);
            const Ring here = ring(p[k], T, u, 0, segs, repeats, axis.arc[k], axis.ex[k], 0, offset, p[k],
                                   axis.w[k], axis.ex[k], Float4{});
            if (k > 0) connect(previous.first, here.first, segs);
            previous = here;
            grow(p[k], axis.w[k] / 2);
        }
        const size_t e = S - 1;
        const Vec3 T = (p[e] - p[e - 1]).unit();
        Wood3Vertex top;
        top.p = float4(p[e], 0);
        top.n = float4(T, axis.ex[e]);
        top.uv = {float(offset), axis.arc[e], 0, axis.ex[e]};
        // 0.6 of the width is 1.2 times the radius, the height tubes() gives an apex, so the tip
        // starts with the shape it had.
        top.f = float4(p[e] + T * std::max(double(axis.w[e]) * 0.6, 0.15), axis.w[e]);
        const uint32_t at = nextVertex();
        mesh_.woodVertices.push_back(top);
        for (uint32_t i = 0; i < uint32_t(segs); ++i)
            triangle(previous.first + i, previous.first + i + 1, at);
        mesh_.maxMove = std::max(mesh_.maxMove, widest / 2);
    }
}

// Builds a five-sided bud with an open base that goes from one state to the other. Six base
// vertices come first, the sixth doubling the first, then the apex at first + 6. The width in p
// and f is 0, so woodMove counts only displacement here.
void Plant3DBuild::cone(const Bud3& to, const Bud3& from) {
    const double e1 = exposure(to.p);
    const double e0 = past_ != nullptr ? exposure(from.p) : e1;
    const auto [b1, b2] = to.h.basis();
    const auto [f1, f2] = from.h.basis();
    const uint32_t first = nextVertex();
    for (int i = 0; i <= 5; ++i) {
        const double theta = 2 * pi * double(i) / 5;
        const Vec3 q = b1 * std::cos(theta) + b2 * std::sin(theta);
        const Vec3 q0 = f1 * std::cos(theta) + f2 * std::sin(theta);
        Wood3Vertex v;
        v.p = float4(to.p + q * (0.42 * to.wid), 0);
        v.n = float4((to.h * 0.4 + q).unit(), e1);
        v.uv = {0, 0, 1, float(e0)};
        v.c = float4(to.color, 0);
        v.f = float4(from.p + q0 * (0.42 * from.wid), 0);
        mesh_.woodVertices.push_back(v);
    }
    Wood3Vertex apex;
    apex.p = float4(to.p + to.h * to.len, 0);
    apex.n = float4(to.h, e1);
    apex.uv = {0, 0, 1, float(e0)};
    apex.c = float4(to.color, 0);
    apex.f = float4(from.p + from.h * from.len, 0);
    mesh_.woodVertices.push_back(apex);
    for (uint32_t i = 0; i < 5; ++i) triangle(first + i, first + i + 1, first + 6);
    grow(to.p, to.len);
}

void Plant3DBuild::buds() {
    const BudLook looks = budLook(look_);
    const double s = look_.scale;
    const RGB bark = barkColor(look_, 1.5 * s);
    std::vector<int64_t> keys;
    auto keep = [&](int64_t key, const Bud3& bud) {
        out_.buds[key] = bud;
        keys.push_back(key);
    };
    const int64_t count = std::ssize(m_.nodes);
    for (int64_t i = 0; i < count; ++i) {
        const Node& n = node(i);
        if (n.removed || n.stub) continue;
        const Vec3 hd = n.heading3().unit();
        const Vec3 end = n.p3();
        if (n.tip) {
            const Vec3 dir = hd.turnedFraction(n.tip->heading3().unit(), 0.5);
            const auto [color, size] = budStyle(looks, bark, false, n.tip->isDead());
            if (looks.round) {
                const auto [b1, b2] = dir.basis();
                const double phi = 2 * pi * hash01(n.id, 31);
                const Vec3 side = b1 * std::cos(phi) + b2 * std::sin(phi);
                for (int j = -1; j <= 1; ++j) {
                    const double f = (j == 0 ? looks.apical : 0.9) * size;
                    const Vec3 h = (dir * std::cos(0.7 * j) + side * std::sin(0.7 * j)).unit();
                    // The three buds take keys 16 * id + 1 to 16 * id + 3 and the single bud takes
                    // 16 * id, so they never mix: node 5 gives 81 to 83, or 80.
                    keep(16 * n.id + 2 + j, {end, h, looks.len * f, looks.wid * f, color, n.id});
                }
            } else {
                const double f = looks.apical * size;
                keep(16 * n.id, {end, dir.unit(), looks.len * f, looks.wid * f, color, n.id});
            }
        }
        for (size_t j = 0; j < n.buds.size(); ++j) {
            const Bud& b = n.buds[j];
            const bool latent = m_.cycle - b.born > m_.species.latentAge;
            // A latent bud on thick wood is left out of the summary too, so if the past mesh had
            // it, the last loop treats it as gone.
            if (latent && n.width > 2.2 * s) continue;
            const Vec3 d = b.heading3().unit();
            Vec3 across = d - hd * d.dot(hd);
            across = across.length() > 0.0001 ? across.unit() : hd.basis().first;
            const double k = latent ? 1.15 : 1;
            const Vec3 h = d.turned(hd, d.angle(hd) * std::max(1 - k * looks.pressed, 0.05));
            // 0.375 of the width is three quarters of the radius, so the base of the bud is sunk
            // into the wood and leaves no gap.
            const Vec3 at = end + across * (0.375 * drawn(i));
            const auto [color, size] = budStyle(looks, bark, latent, b.isDead());
            const double f = (latent ? 0.55 : 1) * size;
            keep(lateralBudKey(n.id, int64_t(j), b.born), {at, h, looks.len * f, looks.wid * f, color, n.id});
        }
    }

    if (summaryOnly_) return;
    for (const int64_t key : keys) {
        const Bud3& b = out_.buds[key];
        newBuds_.insert(key);
        Bud3 from = b;
        if (past_ != nullptr) {
            const auto before = past_->buds.find(key);
            if (before != past_->buds.end()) {
                from = before->second;
                from.p = from.p + shift_;
                mesh_.maxMove = std::max(mesh_.maxMove, (from.p - b.p).length());
            } else {
                // A new bud grows from length and width 0. On wood that existed it does so in
                // place; on new wood it starts from the same anchor as the wood and travels with
                // it.
                from.len = from.wid = 0;
                const auto at = indexOf_.find(b.node);
                if (at != indexOf_.end() && !existed(at->second)) from.p = anchor(at->second);
                mesh_.maxMove = std::max(mesh_.maxMove, b.len);
            }
        }
        cone(b, from);
    }

    if (past_ == nullptr) return;
    // Buds that are gone shrink to a point where they stood. This needs newBuds_ complete, so it
    // follows the loop above.
    for (const auto& [key, bud] : past_->buds) {
        if (newBuds_.contains(key) || !fades(bud.node)) continue;
        Bud3 old = bud;
        old.p = old.p + shift_;
        Bud3 shrunk = old;
        shrunk.len = shrunk.wid = 0;
        cone(shrunk, old);
    }
}

}  // namespace verdany
