/*
 * Turns leaves, rosette blades and flowers into geometry that can move from one mesh to the next.
 * Leaves and flower parts become sprite instances in mesh_.leaves; rosette blades become curved
 * strips appended to the wood's vertices and indices. Beside its end state each part carries a
 * start state, taken from the previous mesh's summary if its key is found there, and equal to the
 * end state when there is no past. leafInstances, ribbons and flowers also record their parts in
 * out_, which the next mesh starts from. vanishingLeaves has to run after them, because it takes a
 * past key missing from out_ as a part that is gone.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/smoothstep.h"
#include "render/colors.h"
#include "render/draw_colors.h"
#include "render/hash01.h"
#include "render/leaf_layout.h"
#include "render/plant3d_build.h"
#include "render/prunus_pictures.h"
#include "render/rosette_leaf_color.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;

// Cubic that passes through p1 at t = 0 and p2 at t = 1. The outer points just steer the slopes:
// the tangent at p1 is (p2 - p0) / 2, and the span before it ends with the same tangent, so a
// chain of spans has no kink at the joints.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return 0.5 *
           (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

// The direction of node `n`'s internode, its heading when it has no length.
Vec3 nodeDirection(const Node& n) {
    const Vec3 d = n.p3() - n.s3();
    return d.length() <= 0.0001 ? n.heading3().unit() : d.unit();
}

}  // namespace

// Builds a local frame for each leaf: L runs along the leaf and B across it. Both come from the
// internode's direction varied by hashes of the leaf's seed or key, so the random part of a pose
// repeats in every rebuild and a leaf does not jump between meshes.
void Plant3DBuild::leafInstances() {
    const LightField none(Size{1, 1}, 1);
    // leaves2 takes the field by reference, so a field of one by one replaces a missing light for
    // the length of this call. exposure() tests light_ itself and does not see the replacement.
    const LightField& field = light_ != nullptr ? *light_ : none;
    const std::vector<Leaf2> placed = leaves2(m_, look_, density_, field);
    const std::vector<bool> sheds = m_.shedsNext();
    const int64_t perNode = std::max<int64_t>(density_.perNode, 1);
    const Species& species = m_.species;
    const int64_t extra = species.outerLeaves ? species.outerLeaves->extra : 1;
    const bool needles = look_.shape == LeafShape::needles;
    const bool ivy = species.ivy().has_value();
    const Vec3 base = mesh_.base;

    Vec3 crown;
    if (species.outerLeaves) {
        // Mean position of the nodes that still carry leaves. Outer leaves are turned away from
        // this point further down; with no such node it stays at its initial value.
        double n = 0;
        for (const Node& node : m_.nodes) {
            if (node.removed || node.leafUntil < m_.cycle) continue;
            crown = crown + Vec3{node.pos.x, node.pos.y, node.z.value_or(0)};
            n += 1;
        }
        if (n > 0) crown = crown * (1 / n);
    }

    mesh_.leaves.reserve(placed.size() * (needles ? 3 : 1));
    for (const Leaf2& leaf : placed) {
        if (leaf.node < 0 || leaf.node >= std::ssize(m_.nodes)) continue;
        const Node& n = node(leaf.node);
        // A needle leaf with a side is split into three pieces spread along the internode, at 1,
        // about 0.72 and about 0.43 of its length. Everything else gives one instance.
        const bool single = !(needles && leaf.side != 0);
        const int pieces = single ? 1 : 3;
        const Vec3 d = n.p3() - n.s3();
        const Vec3 along3 = d.length() <= 0.0001 ? n.heading3() : d;
        const Vec3 dir = along3.unit();
        const bool falling = (leaf.node < std::ssize(sheds) && sheds[size_t(leaf.node)]) ||
                             (n.leafUntil == m_.cycle && !n.outer.value_or(false));
        for (int i = 0; i < pieces; ++i) {
            double aE = 0;
            double c = 0;
            double along = 1;
            if (needles || ivy) {
                if (!single) {
                    aE = leaf.side <= 0 ? 1 : 0;
                    c = i;
                    along = 1 - double(i) / 3 * 0.85;
                }
            } else {
                // The seed is read as 64 * node id + 4 * c + aE, where c is the place along the
                // internode and aE picks the side. For m = 6, c is 1 and aE is 2. With perNode = 3
                // the places 0, 1 and 2 lie at 1, 0.7 and 0.4 of the internode.
                const int64_t m = leaf.seed - 64 * n.id;
                c = double(m / 4);
                aE = double(m % 4);
                along = perNode == 1 ? 1 : 1 - c / double(perNode) * 0.9;
            }
            // Outer leaves count on from c = perNode and get a spacing of their own that replaces
            // the one above. With extra = 2 the first sits at 0.8 and the second at 0.4 of the
            // internode.
            if (leaf.outer)
                along = 1 - 0.8 * (c - double(perNode) + 0.5) / double(std::max<int64_t>(extra, 1));
            const Vec3 q = n.s3() + d * along;
            const double ex = exposure(q);
            // Each needle seed owns four keys: split pieces take 0 to 2 and an undivided leaf
            // takes 3, so seed 10 gives 40 to 42 or 43. The key has to stay the same from mesh to
            // mesh, since the previous summary is searched by it.
            const int64_t key = needles ? 4 * leaf.seed + (single ? 3 : i) : leaf.seed;

            const auto [b1, b2] = dir.basis();
            double azimuth;
            if (leaf.outer) {
                // The direction from the crown's middle, measured in the plane across the
                // internode, so that outer leaves point away from the plant with some scatter.
                const Vec3 r = q - crown;
                azimuth = std::atan2(r.dot(b2), r.dot(b1)) + (hash01(key, 21) - 0.5) * 1.4;
            } else {
                // Successive places turn by 2.39996 radians, the golden angle of about 137.5
                // degrees, so leaves above one another rarely line up. Counting axisIndex *
                // perNode carries the spiral on from node to node, and an odd aE puts the leaf on
                // the opposite side.
                azimuth =
                    (double(n.axisIndex * perNode) + c) * 2.39996 + aE * pi + (hash01(key, 21) - 0.5) * 0.8;
            }
            const Vec3 s = b1 * std::cos(azimuth) + b2 * std::sin(azimuth);
            double spread;
            double droop;
            if (needles) {
                spread = leaf.side != 0 ? (hash01(key, 3) * 0.6 + 0.7) * 0.55 : 0;
                droop = 0.12;
            } else {
                spread = look_.spread * (hash01(leaf.seed, 3) * 0.6 + 0.7);
                droop = look_.droop * (hash01(leaf.seed, 4) * 0.6 + 0.7);
            }
            // Tilts the leaf away from the internode by the spread, then turns it part of the way
            // towards straight down by the droop.
            const Vec3 L =
                (dir * std::cos(spread) + s * std::sin(spread)).unit().turnedFraction({0, -1, 0}, droop);
            const Vec3 flat{q.x - base.x, 0, q.z};
            const Vec3 outward = flat.length() > 0.001 ? flat.unit() : s;
            // A rough facing direction: up, outwards from the stem's foot and a little to the
            // leaf's own side. Its cross product with L gives a width axis at right angles to the
            // leaf; when the two are nearly parallel that product vanishes and s is used instead.
            const Vec3 m0 = Vec3::up + outward * 0.9 + s * 0.4;
            const Vec3 cross = m0.cross(L);
            const Vec3 A = cross.length() > 0.001 ? cross.unit() : s.cross(L).unit();
            const double twist = (hash01(key, 22) - 0.5) * 1.2;
            // A and L x A both stand at right angles to L, so twisting between them rolls the
            // blade about its own length without bending it off course.
            const Vec3 B = (A * std::cos(twist) + L.cross(A) * std::sin(twist)).unit();

            // The tint is worked out from a copy that carries this piece's own size, key and
            // exposure, so the three pieces of a needle leaf can differ in colour and size.
            Leaf2 tinted = leaf;
            if (!single) tinted.size *= 0.7;
            tinted.seed = key;
            tinted.light = ex;
            const LeafTint tint = leafTint(tinted, look_, kit_, thirst_);
            const double shade = (1 - 0.22 * leaf.dark) * shadeFactor(ex);
            RGB colour = tint.color;
            double amount = tint.amount;
            double length = tint.size;
            if (falling) {
                colour = mix(colour, yellowedLeaf, 0.6);
                amount = std::max(amount, 0.8);
                length *= 0.7;
            }

            Leaf3Inst inst;
            inst.p = float4(q, length);
            // Two values share one number: the whole part is the sprite index and the fraction is
            // a random value. The factor 0.99 keeps the fraction from reaching the next sprite's
            // index.
            inst.ax = float4(L, double(tint.sprite) + 0.99 * hash01(key, 93));
            inst.ay = float4(B * kit_.narrow, amount);
            inst.c = float4(colour, shade);
            inst.f = inst.p;
            inst.fc = inst.c;
            double startAmount = amount;
            double startEdge = tint.edge;
            if (past_ != nullptr) {
                const auto before = past_->leaves.find(key);
                if (before != past_->leaves.end()) {
                    const Leaf3Inst& old = before->second.inst;
                    // Past positions are relative to the old base, so shift_ moves them to the new
                    // one. Size, colour, tint amount and edge start from the old end values, which
                    // lets the new movement begin where the last one ended.
                    const Vec3 from = xyz(old.p) + shift_;
                    inst.f = float4(from, old.p.w);
                    inst.fc = old.c;
                    startAmount = old.ay.w;
                    startEdge = old.e.y;
                    mesh_.maxMove =
                        std::max({mesh_.maxMove, (from - q).length(), std::abs(double(old.p.w) - length)});
                } else {
                    // A leaf new to the mesh starts with no size: at its own place if the node was
                    // already there, otherwise at the point the new shoot grows out of, so it
                    // travels out with the wood.
                    const Vec3 from = existed(leaf.node) ? q : anchor(leaf.node);
                    inst.f = float4(from, 0);
                    mesh_.maxMove = std::max({mesh_.maxMove, (from - q).length(), length});
                }
            }
            inst.fa = {1, 1, float(startAmount), 0};
            inst.e = {float(startEdge), float(tint.edge), 0, 0};
            out_.leaves[key] = {inst, n.id};
            mesh_.leaves.push_back(inst);
            grow(q, length);
        }
    }
}

// Draws each rosette leaf as one strip, 17 points wide, along a smooth centre line. The cross
// section is an arc described by its angle alpha and radius R, which the steps below reshape for
// cup, rolled tube and sheath. Needs rosette_ to be set, which the callers check.
void Plant3DBuild::ribbons() {
    const Rosette& ro = *rosette_;
    const bool falsi = Plant3DMesh::falsi();
    const RGB& young = look_.young;
    const int64_t count = std::ssize(m_.nodes);
    std::vector<Vec3> points;
    std::vector<Vec3> C;
    std::vector<Float4> rows;
    std::vector<Float4> starts;
    std::vector<Vec3> normals;
    std::vector<Float4> rowColors;
    for (int64_t i = 0; i < count; ++i) {
        const Node& n = node(i);
        if (n.removed || !n.yuccaLeaf) continue;
        const YuccaLeaf& leaf = *n.yuccaLeaf;

        // 1. A leaf hangs on its ring unless it lost it; later segments are drawn with the first.
        const bool hasParent = valid(n.parent) && *n.parent < i;
        // A leaf segment whose parent is gone, removed or itself a leaf has no stem to wrap
        // around. It is then drawn with an upright axis and without a sheath.
        const bool detached = !hasParent || node(*n.parent).removed || node(*n.parent).yuccaLeaf.has_value();
        if (hasParent && !node(*n.parent).removed && node(*n.parent).yuccaLeaf && leaf.k > 0) continue;
        const int64_t stem = detached ? -1 : *n.parent;

        // 2. The chain of segments.
        points.assign(1, n.s3());
        // Follows the axis through the later segments. A child is accepted just when its index is
        // higher than the current one, so the loop ends even if the links are wrong.
        for (int64_t at = i;;) {
            points.push_back(nodeEnd(at));
            const std::optional<int64_t> next = node(at).axisChild;
            if (!valid(next) || *next <= at || node(*next).removed) break;
            at = *next;
        }
        if (points.size() < 2 || (points.back() - points.front()).length() <= 0.001) continue;

        // 3. Size and growth.
        const double w = leaf.width.value_or(leaf.length / ro.widthRatio);
        const double age = double(m_.cycle - leaf.born);
        const double g = std::min(std::max((age + 1) / ro.growCycles, 0.08), 1.0);
        const double L = std::max(leaf.length * ro.lengthGrowth(g), 0.001);

        // 4. The centre line through the segment ends.
        const size_t P = points.size();
        // The curve needs a neighbour beyond each end, so the first and last segments are
        // continued in a straight line. This reads two points, which the length test above
        // guarantees.
        auto extended = [&](int64_t k) -> Vec3 {
            if (k < 0) return 2 * points[0] - points[1];
            if (k >= int64_t(P)) return 2 * points[P - 1] - points[P - 2];
            return points[size_t(k)];
        };
        C.clear();
        for (size_t k = 0; k + 1 < P; ++k) {
            const auto j = int64_t(k);
            for (const double t : {0.0, 1.0 / 3, 2.0 / 3})
                C.push_back(catmullRom(extended(j - 1), extended(j), extended(j + 1), extended(j + 2), t));
        }
        // The spans are sampled at 0, 1/3 and 2/3, so the very end has to be added by hand. One
        // segment gives 4 centre points and three segments give 10.
        C.push_back(points[P - 1]);
        const size_t last = C.size() - 1;

        // 5. Colour by age: young, grown, yellowing at the end of its life, brown when dead.
        const RGB col = rosetteLeafColor(leaf, n.leafUntil, m_.cycle, ro, look_);
        const double span = std::max(double(n.leafUntil - leaf.born), 1.0);
        // Leaves in the first 94 percent of their span get the lighter base colour fading into the
        // blade colour; older or dead ones take a single colour along the whole length.
        const bool fresh = !leaf.died && age <= 0.94 * span;
        const RGB baseColour =
            mix(col,
                RGB{std::min(young.r * 1.15 + 0.08, 1.0), std::min(young.g * 1.1 + 0.03, 1.0), young.b * 0.7},
                ro.baseLight);

        // 6. to 8. Light, azimuth, stem and opening.
        const double ex = exposure(C[C.size() / 2]);
        const double a = leaf.azimuth;
        const Vec3 axis = detached ? Vec3::up : node(stem).heading3().unit();
        const Vec3 stemPoint = detached ? C[0] : node(stem).p3();
        // The factor taken from the node's hash gives leaves on one stem slightly different radii,
        // so their overlapping sheaths do not share exactly the same surface.
        const double sheathRadius =
            detached ? 0 : (1 + 0.01 * hash01(n.id, 51)) * drawn(stem) / 2 * ro.sheathRadius;
        const double o = ro.openGrowth(g);
        const double roll = ro.tubeGrow > 0 ? 1 - o : 0;

        // 9. Seventeen points across at every centre point.
        rows.clear();
        normals.clear();
        rowColors.clear();
        double arc = 0;
        for (size_t m = 0; m <= last; ++m) {
            if (m > 0) arc += (C[m] - C[m - 1]).length();
            // s is the position along the full grown-to-date leaf, 0 at the base and 1 at the tip.
            // A strip that starts at a later segment begins further on: k = 2 of 4 segments starts
            // at 0.5, so it keeps the outline of an upper part.
            const double s = std::min(arc / L + double(leaf.k) / double(ro.segments), 1.0);
            const Vec3 t = (C[std::min(m + 1, last)] - C[m == 0 ? 0 : m - 1]).unit();
            const Vec3 side0{std::sin(a), 0, -std::cos(a)};
            const Vec3 sideOff = side0 - t * side0.dot(t);
            // u is the level direction across the leaf's azimuth, made square to the centre line.
            // If the two run parallel nothing is left to normalise, and another vector square to t
            // is taken.
            const Vec3 u = sideOff.length() > 1e-4 ? sideOff.unit() : t.basis().first;
            const Vec3 nv = t.cross(u).unit();

            double hw = w;
            // Full width up to two thirds of the length, then a taper to a point: at s = 5/6 the
            // factor is 0.5 to the power 0.75, about 0.59.
            if (s >= 2.0 / 3) hw *= std::pow(std::max((1 - s) * 3, 0.0), 0.75);
            const double x = std::clamp((s - std::max(0.1, ro.cupLen)) / 0.2, 0.0, 1.0);
            const double sx = std::sin(pi * x);
            hw *= 1 - ro.neck * sx * sx;

            // The arc opens from 120 degrees at the base to 90 degrees from s = 1/6 on. R is
            // chosen so that the straight distance between the edges stays 0.866 * hw whatever the
            // angle.
            double alpha = 2 * pi / 3 - std::min(6 * s, 1.0) * pi / 6;
            double R = hw * 0.8660254037844386 / (2 * std::sin(alpha / 2));
            if (ro.cupLen > 0 && alpha < ro.cupSpan) {
                const double b = 1 - std::clamp((s - 0.6 * ro.cupLen) / (1.2 * ro.cupLen), 0.0, 1.0);
                // Near the base the arc closes towards cupSpan. Dividing R by the same factor
                // keeps R * alpha, the width measured along the blade, unchanged, so the cup bends
                // the leaf without stretching it.
                const double wider = alpha + (ro.cupSpan - alpha) * b * b * (3 - 2 * b);
                R = R * alpha / wider;
                alpha = wider;
            }
            // The tip stays rolled longer than the base: with roll = 0.5 the base is half rolled
            // and the tip is still a full tube.
            const double r = std::min(roll * (s + 1), 1.0);
            if (r > 0) {
                const double taper = s < 2.0 / 3 ? 1 : std::pow(std::max((1 - s) * 3, 0.0), 0.75);
                const double rim = detached ? R : drawn(stem) / 2;
                alpha += r * (ro.tubeSpan - alpha);
                R = R * (1 - r) + r * std::max(taper, 0.05) * rim * ro.spearRadius *
                                      (0.75 * std::min(g / std::max(ro.openStart, 0.01), 1.0) + 0.25);
            }

            const double tc =
                0.35 * (1 - o) * s + o * smoothstep((s - 0.08) / std::max(ro.baseFade - 0.08, 0.01));
            const RGB row = fresh ? scaled(mix(baseColour, col, tc), 1.25) : scaled(col, 1.25);
            rowColors.push_back(float4(row, 0));

            const double h = detached ? 0 : std::max(1 - s / ro.sheathLen, 0.0);
            // The sheath is strongest at the base and eases out by sheathLen. A rolled part takes
            // less of it, and at r = 1 none, so the tube is not pulled onto the stem.
            const double sh = (1 - r) * h * h * (3 - 2 * h);
            for (int j = 0; j <= 16; ++j) {
                const double beta = alpha * (double(j) / 16 - 0.5);
                // With r = 0 the middle of the arc lies on the centre line and the edges rise
                // along nv. With r = 1 the centre line becomes the axis of the arc, as a tube
                // needs.
                Vec3 point = C[m] + u * (R * std::sin(beta)) + nv * (R * (1 - std::cos(beta) - r));
                Vec3 normal = u * std::sin(beta) - nv * std::cos(beta);
                if (sh > 0) {
                    const double gamma = (double(j) / 16 - 0.5) * ro.sheathSpan;
                    const Vec3 around{std::cos(a - gamma), 0, std::sin(a - gamma)};
                    const Vec3 q = (around - axis * around.dot(axis)).unit();
                    const Vec3 onStem = stemPoint + q * sheathRadius + axis * axis.dot(C[m] - C[0]);
                    point = point + (onStem - point) * sh;
                    normal = (normal + (q - normal) * sh).unit();
                }
                rows.push_back(float4(point, 0));
                normals.push_back(normal);
            }
            grow(C[m], hw);
        }

        // 10. Start rows from the previous mesh.
        starts = rows;
        if (past_ != nullptr) {
            const auto before = past_->ribbons.find(n.id);
            if (before != past_->ribbons.end()) {
                // Rows can be paired one to one just when their number is the same. If the leaf
                // has gained or lost segments, the start stays equal to the end and the leaf
                // changes without movement.
                if (before->second.size() == rows.size()) {
                    for (size_t k = 0; k < rows.size(); ++k) {
                        const Vec3 from = xyz(before->second[k]) + shift_;
                        starts[k] = float4(from, 0);
                        mesh_.maxMove = std::max(mesh_.maxMove, (from - xyz(rows[k])).length());
                    }
                }
            } else {
                const Vec3 from = existed(i) ? C[0] : anchor(i);
                for (Float4& f : starts) f = float4(from, 0);
                double length = 0;
                for (size_t k = 1; k < C.size(); ++k) length += (C[k] - C[k - 1]).length();
                mesh_.maxMove = std::max(mesh_.maxMove, length);
            }
        }
        // Recorded before the summary exit, because the next mesh needs these rows even when no
        // vertices are wanted now.
        out_.ribbons[n.id] = rows;
        if (summaryOnly_) continue;

        // 11. and 12. Both faces, each with its own normals and turning.
        for (const double sign : {1.0, -1.0}) {
            // Each face has its own vertices because the normals point opposite ways, and the
            // triangles turn the other way round to match. Four centre points give 68 vertices and
            // 96 triangles a face.
            const uint32_t first = nextVertex();
            for (size_t k = 0; k < rows.size(); ++k) {
                Wood3Vertex v;
                v.p = rows[k];
                v.n = float4(normals[k] * sign, ex);
                v.uv = {0, 0, 1, float(ex)};
                v.c = rowColors[k / 17];
                if (falsi) {
                    if (sign < 0)
                        v.c = {0, 1, 1, 0};
                    else if (roll > 0.2)
                        v.c = {0, 0, 1, 0};
                }
                v.f = starts[k];
                mesh_.woodVertices.push_back(v);
            }
            for (uint32_t row = 0; row + 1 < uint32_t(C.size()); ++row) {
                for (uint32_t j = 0; j < 16; ++j) {
                    const uint32_t v = first + 17 * row + j;
                    if (sign > 0) {
                        triangle(v, v + 1, v + 17);
                        triangle(v + 1, v + 18, v + 17);
                    } else {
                        triangle(v, v + 17, v + 1);
                        triangle(v + 1, v + 17, v + 18);
                    }
                }
            }
        }
    }
}

// Adds one flower part. Its number is used up even when the part has no length, so the parts after
// it keep their keys while the flower opens.
void Plant3DBuild::piece(int64_t id, int64_t& number, const Vec3& at, const Vec3& ax, const Vec3& ay,
                         double len, int64_t tex, double shade) {
    const int64_t n = number++;
    if (len <= 1e-4) return;
    // The complement makes the key negative for an id of 0 or more, apart from the seed keys of
    // leaves: id 3 with part 2 gives -51. Sixteen numbers are set aside for a node, and a flower
    // uses twelve.
    const int64_t key = ~(16 * id + n);
    Leaf3Inst inst;
    inst.p = float4(at, len);
    inst.ax = float4(ax, double(tex + std::ssize(kit_.leaves)) + 0.99 * hash01(id, n + 44));
    inst.ay = float4(ay, 0);
    inst.c = {0.42f, 0.42f, 0.42f, float(shade)};
    inst.f = inst.p;
    inst.fc = inst.c;
    inst.fa = {1, 1, 0, 0};
    inst.e = {};
    if (past_ != nullptr) {
        const auto before = past_->leaves.find(key);
        if (before != past_->leaves.end()) {
            const Leaf3Inst& old = before->second.inst;
            const Vec3 from = xyz(old.p) + shift_;
            inst.f = float4(from, old.p.w);
            inst.fc = old.c;
            mesh_.maxMove = std::max({mesh_.maxMove, (from - at).length(), std::abs(double(old.p.w) - len)});
        } else {
            inst.f = float4(at, 0);
            mesh_.maxMove = std::max(mesh_.maxMove, len);
        }
    }
    out_.leaves[key] = {inst, id};
    mesh_.leaves.push_back(inst);
    grow(at, len);
}

// Places five sepals, five petals and two tufts of stamens around a point beside the twig. The
// opening q drives size, distance from the middle and tilt, in a bud phase up to 0.3 and an
// opening phase after it.
void Plant3DBuild::flowers() {
    const Vec3 up = Vec3::up;
    for (const GrowthModel::Flower& flower : m_.flowers()) {
        if (flower.node < 0 || flower.node >= std::ssize(m_.nodes)) continue;
        const Node& n = node(flower.node);
        const int64_t id = n.id;
        const Vec3 dir = nodeDirection(n);
        const Vec3 p3 = n.p3();
        const Vec3 flat{p3.x - mesh_.base.x, 0, p3.z};
        const Vec3 o = flat.length() > 0.001 ? flat.unit() * 0.5 : Vec3{0, 0, 0.5};
        const auto [b1, b2] = dir.basis();
        const double phi0 = 2 * pi * hash01(id, 44);
        Vec3 face = o + b1 * std::cos(phi0) + b2 * std::sin(phi0) + up * 0.5;
        // Removes the part along the twig so that the flower faces sideways from it, leaning
        // outwards and up. If nothing is left, b1 is square to the twig anyway.
        face = face - dir * face.dot(dir);
        face = face.length() > 0.001 ? face.unit() : b1;
        const auto [c1, c2] = face.basis();

        const double phi1 = 2 * pi * hash01(id, 41);
        const double q = std::clamp(flower.open, 0.0, 1.0);
        const double q2 = std::max(q - 0.3, 0.0) / 0.7;
        const double q1 = std::min(q / 0.3, 1.0);
        double br, sz, tilt;
        // Both phases meet at q = 0.3 with br = 0.36, sz = 0.52 and tilt = -0.25, so the flower
        // does not jump there. At q = 1 they reach 0.18, 0.95 and 0.87.
        if (q < 0.3) {
            br = 0.36;
            sz = 0.3 + 0.22 * q1;
            tilt = -0.3 + 0.05 * q1;
        } else {
            br = 0.36 - 0.18 * q2;
            sz = 0.52 + 0.43 * q2;
            tilt = -0.25 + 1.12 * q2;
        }
        const double S0 = density_.size * 0.3 * (0.9 + 0.2 * hash01(id, 42));
        const Vec3 centre = p3 + face * (0.12 * S0 + drawn(flower.node) / 2);
        const double S = S0 * sz;
        const double shade = shadeFactor(exposure(centre + face * (S / 2)));
        const double gamma = q < 0.3 ? 0.15 : 0.15 + 1.45 * q2;

        int64_t number = 0;
        for (int k = 0; k < 5; ++k) {
            // The offset of pi / 5 sets the sepals midway between the petals.
            const double theta = phi1 + pi / 5 + 2 * pi * k / 5;
            const Vec3 radial = c1 * std::cos(theta) + c2 * std::sin(theta);
            piece(id, number, centre + radial * (0.6 * br * S),
                  (face * std::cos(gamma) + radial * std::sin(gamma)).unit(), face.cross(radial).unit(),
                  0.42 * S, PrunusFlower3D::sepal, shade);
        }
        const int64_t petal = PrunusFlower3D::petal(q);
        for (int k = 0; k < 5; ++k) {
            const int64_t h = 8 * id + k;
            const double theta = phi1 + 2 * pi * k / 5 + (hash01(h, 45) - 0.5) * 0.12;
            const Vec3 radial = c1 * std::cos(theta) + c2 * std::sin(theta);
            const double tau = tilt + q2 * (hash01(h, 46) - 0.5) * 0.14;
            piece(id, number, centre + face * (0.04 * S) + radial * (br * S),
                  (face * std::cos(tau) + radial * std::sin(tau)).unit(), face.cross(radial).unit(),
                  S * (0.93 + 0.14 * hash01(h, 47)), petal, shade);
        }
        // A closed bud has no tuft, and piece() skips the zero length. Two tufts at right angles
        // keep the stamens visible from more directions.
        const double tuft = q < 0.3 ? 0 : (0.25 + 0.4 * q2) * S;
        piece(id, number, centre, face, c1 * std::cos(phi1) + c2 * std::sin(phi1), tuft,
              PrunusFlower3D::stamens, shade);
        piece(id, number, centre, face, c1 * std::cos(phi1 + pi / 2) + c2 * std::sin(phi1 + pi / 2), tuft,
              PrunusFlower3D::stamens, shade);
    }
}

// Gives parts of the previous mesh that were not written again a last movement. They are not put
// into out_, so the next mesh no longer knows them.
void Plant3DBuild::vanishingLeaves() {
    if (past_ == nullptr) return;
    for (const auto& [key, entry] : past_->leaves) {
        // The new summary holds exactly the instances written in this construction.
        if (out_.leaves.contains(key) || !fades(entry.node)) continue;
        Leaf3Inst inst = entry.inst;
        const Vec3 at = xyz(inst.p) + shift_;
        const double length = inst.p.w;
        // Negative keys are flower parts, which keep place and size and go from 1 to 0 in fa.
        // Leaves shrink to nothing while turning brown.
        if (key < 0) {
            inst.p = inst.f = float4(at, length);
            inst.fc = inst.c;
            inst.fa = {1, 0, inst.ay.w, 0};
        } else {
            inst.p = float4(at, 0);
            inst.f = float4(at, length);
            const RGB was{inst.c.x, inst.c.y, inst.c.z};
            inst.fc = inst.c;
            inst.c = float4(mix(was, brownLeaf, 0.6), inst.c.w);
            // The old tint amount is stored as the start before the next line raises the end
            // amount to at least 0.8; swapped, the leaf would start with the raised tint.
            inst.fa = {1, 1, inst.ay.w, 0};
            inst.ay.w = std::max(inst.ay.w, 0.8f);
            mesh_.maxMove = std::max(mesh_.maxMove, length);
        }
        inst.e = {inst.e.y, inst.e.y, inst.e.z, inst.e.w};
        mesh_.leaves.push_back(inst);
    }
}

}  // namespace verdany
