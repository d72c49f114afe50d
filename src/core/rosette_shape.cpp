/*
 * Hangs yucca leaves on trunk rings and bends them into shape in 3D. addYuccaLeaf records a leaf
 * as a chain of segment nodes with its birth, azimuth and length, all lying at the ring's own
 * point; rosetteShape then gives each live chain its extent, so it has to run after leaves are
 * added. The pose is worked out afresh on each call from the recorded data and the current cycle,
 * not from the previous pose. Trunk capsules enter the obstacle set first, then leaves in node
 * order, so earlier leaves take their place and later ones bend around them.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "core/smoothstep.h"
#include "core/yucca_obstacle.h"

namespace verdany {

namespace {

constexpr double kPi = std::numbers::pi;
// Successive leaves of an apex stand the golden angle apart around the axis.
constexpr double kGoldenAngle = 2.39996;
// The elevation a dead leaf drops to.
constexpr double kHanging = -1.35;

// Closest points of the segments p1-q1 and p2-q2, as the fractions along each.
std::pair<double, double> closestFractions(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    constexpr double eps = 1e-9;
    const Vec3 d1 = q1 - p1;
    const Vec3 d2 = q2 - p2;
    const Vec3 r = p1 - p2;
    const double a = d1.dot(d1);
    const double e = d2.dot(d2);
    const double f = d2.dot(r);
    // The point cases come first because they keep the divisions below by a and e away from zero.
    if (a <= eps && e <= eps) return {0, 0};
    if (a <= eps) return {0, std::clamp(f / e, 0.0, 1.0)};
    const double c = d1.dot(r);
    if (e <= eps) return {std::clamp(-c / a, 0.0, 1.0), 0};
    const double b = d1.dot(d2);
    const double denom = a * e - b * b;
    // Parallel segments make denom vanish and have no single closest pair, so s starts at 0 and t
    // follows from it.
    double s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
    double t = (b * s + f) / e;
    // A t beyond an end is held there and s solved again for that end. For (0,0,0)-(2,0,0) against
    // (3,1,0)-(3,2,0), s is held at 1, t comes out as -1 and becomes 0, s is again held at 1, and
    // the result is {1, 0}.
    if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
    }
    return {s, t};
}

bool isRing(const Node& n) {
    return !n.removed && !n.yuccaLeaf;
}

}  // namespace

// The leaf's life in cycles, spread by a hash of its id so that neighbours do not all die together
// and no random draw is spent. The cast truncates: with leafLife 23 and a hash of 0 it is 19.55,
// so 19.
int64_t GrowthModel::yuccaLife(int64_t id) const {
    return static_cast<int64_t>((0.85 + 0.3 * stableHash01(id, 31)) * static_cast<double>(species.leafLife));
}

// Appends one leaf to the ring at index `on`; an index out of range adds nothing. The ring's tip
// counts its leaves through serial, which sets the azimuth; a ring without a tip uses serial 0,
// full force and the leaf's own birth.
void GrowthModel::addYuccaLeaf(int64_t on, int64_t born, double lag, const Rosette& params) {
    if (on < 0 || on >= std::ssize(nodes)) return;
    Node& ring = nodes[static_cast<size_t>(on)];
    int64_t serial = 0;
    int64_t apexBorn = born;
    double force = 1;
    if (ring.tip) {
        serial = ring.tip->serial.value_or(0);
        ring.tip->serial = serial + 1;
        apexBorn = ring.tip->born;
        force = ring.tip->force.value_or(1);
    }
    const double sf = params.sizeFactor(static_cast<double>(cycle - apexBorn), force);
    const double length = params.leafLength * scale * sf;
    const double width = length / params.widthRatio;
    // Taken before the loop advances nextID, so the whole leaf shares the life drawn from its
    // first segment's id.
    const int64_t until = born + yuccaLife(nextID);
    const double azimuth =
        static_cast<double>(serial + 1) * kGoldenAngle + stableHash01(ring.id, 7) * 2 * kPi;

    // Copied out of the ring because push_back below may move the nodes and leave the `ring`
    // reference dangling; from here on the ring is reached by index.
    const Point at = ring.pos;
    const double z = ring.z.value_or(0);
    const int64_t order = ring.order + 1;
    int64_t previous = on;
    for (int64_t j = 0; j < params.segments; ++j) {
        Node n;
        n.id = nextID++;
        n.parent = previous;
        n.start = at;
        n.pos = at;
        n.dir = kPi / 2;
        n.axisAngle = kPi / 2;
        n.order = order;
        n.axisIndex = j;
        n.born = born;
        n.leafUntil = until;
        n.width = width;
        n.z0 = z;
        n.z = z;
        n.heading = Vec3::up;
        YuccaLeaf leaf;
        leaf.born = born;
        leaf.k = j;
        leaf.azimuth = azimuth;
        leaf.length = length;
        if (lag > 0) leaf.lag = lag;
        n.yuccaLeaf = leaf;
        const auto index = static_cast<int64_t>(nodes.size());
        nodes.push_back(std::move(n));
        // The first segment is a lateral of the ring, leaving the ring's axisChild to the trunk;
        // the others continue the leaf as its axis.
        if (j == 0)
            nodes[static_cast<size_t>(on)].laterals.push_back(index);
        else
            nodes[static_cast<size_t>(previous)].axisChild = index;
        previous = index;
    }
}

void GrowthModel::rosetteShape(const Rosette& params) {
    // No node is added in this method, so the count and the references into nodes hold throughout.
    const int64_t count = std::ssize(nodes);
    auto valid = [&](std::optional<int64_t> i) { return i && *i >= 0 && *i < count; };

    // Cells of about two grown segments: a segment then looks at a few dozen cells, each holding
    // little more than what it may touch.
    const double segments = static_cast<double>(std::max<int64_t>(params.segments, 1));
    YuccaObstacles obstacles(2 * params.leafLength * scale / segments);

    // Pass 1: every ring is a capsule of its trunk, named by the trunk's first ring.
    std::vector<int64_t> root(static_cast<size_t>(count), -1);
    for (int64_t i = 0; i < count; ++i) {
        const Node& n = nodes[static_cast<size_t>(i)];
        if (!isRing(n)) continue;
        int64_t r = i;
        if (valid(n.parent)) {
            const Node& parent = nodes[static_cast<size_t>(*n.parent)];
            // A ring takes its parent's root only when it continues the parent's axis; a side
            // trunk, or a ring whose parent is not a live ring, starts a root of its own.
            const int64_t up = root[static_cast<size_t>(*n.parent)];
            if (parent.axisChild == i && up >= 0) r = up;
        }
        root[static_cast<size_t>(i)] = r;
        obstacles.add({n.s3(), n.p3(), n.width / 2, r, -1, false});
    }
    const double floorY = base.y + 2;

    // The top ring of each ring's trunk, found from the top down since children follow their parents.
    std::vector<int64_t> top;
    std::vector<std::optional<Vec3>> spear;
    if (params.spearAxis > 0) {
        top.resize(static_cast<size_t>(count));
        spear.resize(static_cast<size_t>(count));
        for (int64_t i = count - 1; i >= 0; --i) {
            const Node& n = nodes[static_cast<size_t>(i)];
            top[static_cast<size_t>(i)] = i;
            if (valid(n.axisChild) && isRing(nodes[static_cast<size_t>(*n.axisChild)]))
                top[static_cast<size_t>(i)] = top[static_cast<size_t>(*n.axisChild)];
        }
    }

    const Species& f = species;
    std::vector<int64_t> chain;
    std::vector<YuccaObstacle> own;
    std::vector<int64_t> close;
    for (int64_t j = 0; j < count; ++j) {
        {
            const Node& n = nodes[static_cast<size_t>(j)];
            if (n.removed || !n.yuccaLeaf || n.yuccaLeaf->k != 0 || !valid(n.parent)) continue;
        }
        chain.clear();
        for (std::optional<int64_t> m = j; m;) {
            chain.push_back(*m);
            const Node& c = nodes[static_cast<size_t>(*m)];
            // The chain ends at the first removed segment, and whatever lies beyond it keeps its
            // old position.
            m = valid(c.axisChild) && !nodes[static_cast<size_t>(*c.axisChild)].removed ? c.axisChild
                                                                                        : std::nullopt;
        }
        const Node& base0 = nodes[static_cast<size_t>(j)];
        const YuccaLeaf leaf = *base0.yuccaLeaf;
        const int64_t pIndex = *base0.parent;
        const Node& P = nodes[static_cast<size_t>(pIndex)];
        const int64_t cima = root[static_cast<size_t>(pIndex)];

        const double age = static_cast<double>(cycle - leaf.born) - leaf.lag.value_or(0);
        const double lifeSpan =
            base0.leafUntil - base0.born < 2 ? 1.0 : static_cast<double>(base0.leafUntil - base0.born);
        // Growth runs from 0.08 to 1 and is full at age growCycles - 1: with growCycles 4, a leaf
        // of age 0 has g = 0.25 and one of age 3 has g = 1. A lag makes the leaf younger.
        const double g = std::clamp((age + 1) / params.growCycles, 0.08, 1.0);
        // Ageing is 0 until growCycles and 1 at the end of life: with a life of 24 and growCycles
        // 4, age 14 gives 10 / 20 = 0.5.
        double adult = age - params.growCycles;
        if (lifeSpan - params.growCycles > 1) adult /= lifeSpan - params.growCycles;
        adult = std::clamp(adult, 0.0, 1.0);
        const double o = params.openGrowth(g);
        const double q = std::min(g / std::max(params.openStart, 0.01), 1.0);

        const double J = (stableHash01(base0.id, 35) - 0.5) * 0.15 * g;
        const double D = adult * (params.oldAngle - params.adultAngle);
        // The leaf starts upright and sinks to adultAngle as g reaches 1, then D carries it on to
        // oldAngle. With adultAngle 0.8, oldAngle 0.2 and adult 0.5, D is -0.3 and E0 is 0.5 plus
        // the jitter J.
        double E0 = kPi / 2 - (kPi / 2 - params.adultAngle) * std::pow(g, 1.3) + D + J;
        double droop = g * (0.5 * adult + 0.05);
        double d = 0;
        // A dead leaf swings from its last angle to kHanging over fallCycles, and its droop fades
        // so that it ends up straight.
        if (leaf.died) {
            d = std::min(static_cast<double>(cycle - *leaf.died) / params.fallCycles, 1.0);
            E0 += (kHanging - E0) * d;
            droop *= 1 - d;
        }
        const bool mine = g >= 1 && !leaf.died;

        Vec3 S = Vec3::up;
        if (params.spearAxis > 0) {
            const int64_t T = top[static_cast<size_t>(pIndex)];
            // The spear's axis is worked out once per trunk top and shared by the leaves below it,
            // which keeps them parallel and saves repeating the light search.
            auto& cached = spear[static_cast<size_t>(T)];
            if (!cached) {
                const Node& t = nodes[static_cast<size_t>(T)];
                const Vec3 h = t.heading3().unit();
                Vec3 s = Vec3::up.turned(h, params.spearAxis * Vec3::up.angle(h));
                if (params.spearLight > 0 && stepLight)
                    s = s.turned(bestDirection3(t.p3(), s, f.perception, f.shadowA, f.farWeight),
                                 params.spearLight);
                cached = s;
            }
            S = *cached;
        }

        // Divided by the full segment number, not the chain's size, so that a shortened leaf keeps
        // the length and curve of what is left.
        const double l0 = leaf.length * params.lengthGrowth(g) / segments;
        // The width grows from the spearWidth share to the whole: with spearWidth 0.4 and g 0.5 it
        // is 0.7 of the full width.
        const double wl = leaf.length / params.widthRatio * (params.spearWidth + g * (1 - params.spearWidth));
        const double rr = wl * params.leafRoom;
        // The leaf leaves the trunk at the spearRim share of its radius while closed and moves out
        // to the surface as q and o both reach 1.
        const double ad =
            P.width * 0.5 * (q * params.spearRim + (1 - params.spearRim) * std::pow(o, params.attachPow));
        const double cosA = std::cos(leaf.azimuth);
        const double sinA = std::sin(leaf.azimuth);
        Vec3 p{P.pos.x + cosA * ad, P.pos.y, P.z.value_or(0) + sinA * ad};
        Vec3 carried;

        own.clear();
        for (size_t n = 0; n < chain.size(); ++n) {
            // The angle is taken at the middle of the segment: five segments give t = 0.1, 0.3,
            // 0.5, 0.7 and 0.9.
            const double t = (static_cast<double>(n) + 0.5) / segments;
            double E = E0 - droop * std::pow(t, 1.5);
            if (params.arch > 0) {
                double A =
                    params.startAngle - (params.startAngle - params.tipAngle) * std::pow(t, params.archPow);
                if (params.cupLen > 0) {
                    const double pc = (t - params.cupLen) / std::max(params.cupLen, 0.01);
                    const double pv = std::min(t / params.cupLen, 1.0);
                    // Up to cupLen the angle is held near cupAngle, then it eases back to A by
                    // twice that length. With cupLen 0.2, t = 0.3 gives pc = 0.5, halfway between
                    // the two.
                    double C = std::max(params.cupAngle - 0.25 * pv, A);
                    C += smoothstep(pc) * (A - C);
                    A = std::max(A, C);
                }
                double R = (A - kPi / 2) * std::pow(o, params.archOpen) + kPi / 2 + D + J;
                R += (kHanging - R) * d;
                E += params.arch * (R - E);
            }

            Vec3 U = Vec3::up;
            if (params.spearAxis > 0) {
                // Elevation is measured from the spear's axis S near the base and on a closed
                // leaf, and from the vertical further out as the leaf opens.
                const double s =
                    1 - o * std::clamp((t - params.cupLen) / std::max(params.cupLen, 0.01), 0.0, 1.0);
                if (s > 0) U = (s * S + (1 - s) * Vec3::up).unit();
            }
            const Vec3 a{cosA, 0, sinA};
            Vec3 H = a - U * a.dot(U);
            H = H.length() > 1e-4 ? H.unit() : a;
            const Vec3 I = std::sin(E) * U + std::cos(E) * H;
            const Vec3 d0 = (I + carried).unit();

            Node& m = nodes[static_cast<size_t>(chain[n])];
            double len = l0;
            if (m.yuccaLeaf->cutLength) len = std::min(l0, *m.yuccaLeaf->cutLength);
            // A cut may leave almost nothing, and a segment of no length would have no direction
            // to dodge with.
            len = std::max(len, 0.05);

            // Avoidance: the capsules that touch the segment push its end aside, at most twice.
            Vec3 dir = d0;
            const bool outer = mine && n > 1;
            obstacles.near(p, len + rr, cima, outer, close);
            for (int pass = 0; pass < 2; ++pass) {
                Vec3 push;
                const Vec3 mid = p + dir * (len / 2);
                const Vec3 end = p + dir * len;
                for (int64_t index : close) {
                    const YuccaObstacle& ob = obstacles.all()[static_cast<size_t>(index)];
                    const double reach = rr + ob.r;
                    const Vec3 axis = ob.b - ob.a;
                    // A cheap test before the exact one: with len 4, an obstacle 4 long and reach
                    // 1, middles more than 5 apart cannot touch.
                    if ((mid - ob.middle()).length() > reach + (len + axis.length()) / 2) continue;
                    const auto [s, u] = closestFractions(p, end, ob.a, ob.b);
                    const Vec3 diff = (p + (end - p) * s) - (ob.a + axis * u);
                    const double dist = diff.length();
                    if (!(dist < reach)) continue;
                    Vec3 away;
                    // Lines that cross give no direction to part in, so the push goes across both,
                    // or upward when they are parallel.
                    if (dist < 1e-4) {
                        const Vec3 across = axis.cross(dir);
                        away = across.length() < 1e-6 ? Vec3::up : across.unit();
                    } else {
                        away = diff * (1 / dist);
                    }
                    push = push + away * (reach - dist);
                }
                if (push.length() < 1e-6) break;
                Vec3 next = (end + push - p).unit();
                next = dir.unit().turned(next, params.maxDodge);
                dir = next;
            }
            // Each pass may turn by maxDodge, so two could add up to twice that; this holds the
            // total to one maxDodge from the wanted direction.
            const Vec3 F = d0.turned(dir, params.maxDodge);

            Vec3 e = p + F * len;
            // The raised end is also where the next segment starts, so a leaf lying on the ground
            // stays in one piece.
            if (e.y < floorY) e.y = floorY;
            m.start = {p.x, p.y};
            m.z0 = p.z;
            m.pos = {e.x, e.y};
            m.z = e.z;
            m.heading = F;
            m.dir = std::atan2(F.y, F.x);
            m.yuccaLeaf->width = wl;
            own.push_back({p, e, rr, cima, static_cast<int64_t>(n), mine});
            // What the dodge added is passed to the next segment, so the leaf carries on in its
            // new direction instead of kinking back.
            carried = F - I;
            p = e;
        }
        // Added only once the leaf is complete, so that it does not dodge its own segments.
        for (const YuccaObstacle& ob : own) obstacles.add(ob);
    }
}

}  // namespace verdany
