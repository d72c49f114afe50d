/*
 * Grows, cuts and reshapes rosette plants whose nodes sit in one vector and name each other by
 * index. In a cycle each living apex stacks rings with a leaf apiece, rested cut buds shoot,
 * leaves turn to the light and a sucker may start; then old leaves fall, and ring heights, widths
 * and the final shape are worked out again. A ring finds its leaf among its laterals, while
 * `axisChild` leads up the trunk. Appending a node can move the whole vector, so references must
 * not be kept across it.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/growth_habit.h"
#include "core/growth_model.h"
#include "core/light_field.h"

namespace verdany {

namespace {

constexpr double kPi = std::numbers::pi;
// A cut trunk's buds lean 0.45 rad out from its heading.
constexpr double kCosBudLean = 0.9004471023526769;
constexpr double kSinBudLean = 0.43496553411123023;
// Rings one apex may add in a cycle. The leaf rate keeps it at two or so; a stored force of any size
// must still leave the loop short.
constexpr double kMostRingsPerCycle = 1 << 12;

// A live node without leaf data counts as a ring even when it has no `yuccaRing` record yet;
// `rosetteRings` fills that in.
bool isRing(const Node& n) {
    return !n.removed && !n.yuccaLeaf;
}
bool isLeafBase(const Node& n) {
    return !n.removed && n.yuccaLeaf && n.yuccaLeaf->k == 0;
}
// Can be negative: a leaf with a lag of 0.5 has age -0.5 in the cycle it was born, so the ring
// formulas clamp what they derive from it.
double leafAge(int64_t cycle, const YuccaLeaf& l) {
    return static_cast<double>(cycle - l.born) - l.lag.value_or(0);
}
double length3(const Node& n) {
    return (n.p3() - n.s3()).length();
}

Bud apexBud(double angle, int64_t born, const Vec3& heading, std::optional<double> force) {
    Bud tip;
    tip.angle = angle;
    tip.born = born;
    tip.heading = heading;
    tip.serial = 0;
    tip.force = force;
    return tip;
}

}  // namespace

void RosetteHabit::plant(GrowthModel& model) const {
    model.plantRosette(params);
}

void RosetteHabit::grow(GrowthModel& model, int64_t, const LightField&, CycleStats&) const {
    model.rosetteGrow(params);
}

void RosetteHabit::cut(GrowthModel& model, int64_t node, int64_t) const {
    model.rosetteCut(node, params);
}

void RosetteHabit::revive(GrowthModel& model, int64_t stump, const LightField&) const {
    if (stump < 0 || stump >= std::ssize(model.nodes)) return;
    const Vec3 at = model.nodes[static_cast<size_t>(stump)].p3();
    model.rosetteShoot(stump, at, Vec3::up, std::nullopt, params);
    model.rosetteShape(params);
}

void GrowthModel::plantRosette(const Rosette& params) {
    // With the default parameters at scale 1 this is 140 * 0.343 / 8, about 6 points.
    const double w = params.leafLength * scale * params.sizeStart / params.widthRatio;
    Node ring;
    ring.id = 0;
    ring.start = base;
    ring.pos = Point{base.x, base.y + params.ringRatio * w};
    ring.dir = kPi / 2;
    ring.axisAngle = kPi / 2;
    ring.born = cycle;
    ring.width = w;
    ring.z0 = 0;
    ring.z = 0;
    ring.heading = Vec3::up;
    ring.axisHeading = Vec3::up;
    ring.yuccaRing = YuccaRing{w, std::nullopt, std::nullopt};
    ring.tip = apexBud(kPi / 2, cycle, Vec3::up, std::nullopt);
    nodes.push_back(std::move(ring));
    addYuccaLeaf(static_cast<int64_t>(nodes.size()) - 1, cycle, 0, params);
    rosetteRings(params);
    rosetteWidths(params);
    rosetteShape(params);
}

// Starts a side axis one order above `from`, which lists it as a lateral and keeps its own
// `axisChild`. `dir` must be of unit length, since it is multiplied by the ring height as it
// stands.
void GrowthModel::rosetteShoot(int64_t from, const Vec3& at, const Vec3& dir, std::optional<double> force,
                               const Rosette& params) {
    if (from < 0 || from >= std::ssize(nodes)) return;
    const double w = params.leafLength * scale * params.sizeStart / params.widthRatio;
    const double h = params.ringRatio * w;
    const double angle = std::atan2(dir.y, dir.x);
    Node ring;
    ring.id = nextID++;
    ring.parent = from;
    ring.start = Point{at.x, at.y};
    ring.pos = Point{at.x + dir.x * h, at.y + dir.y * h};
    ring.dir = angle;
    ring.axisAngle = angle;
    ring.order = nodes[static_cast<size_t>(from)].order + 1;
    ring.born = cycle;
    ring.width = w;
    ring.z0 = at.z;
    ring.z = at.z + dir.z * h;
    ring.heading = dir;
    ring.axisHeading = dir;
    ring.yuccaRing = YuccaRing{w, std::nullopt, std::nullopt};
    ring.tip = apexBud(angle, cycle, dir, force);
    const auto index = static_cast<int64_t>(nodes.size());
    nodes.push_back(std::move(ring));
    // The parent is looked up by index only now, because `push_back` may have moved the nodes.
    nodes[static_cast<size_t>(from)].laterals.push_back(index);
    addYuccaLeaf(index, cycle, 0, params);
}

namespace {

// The apex of ring `g` adds the rings its leaf rate has earned, each with its leaf, turning a little
// toward the light.
void growApex(GrowthModel& m, int64_t g, const Rosette& params) {
    // A copy, because the loop below appends nodes and hands the bud from ring to ring.
    const std::optional<Bud> apex = m.nodes[static_cast<size_t>(g)].tip;
    if (!apex || apex->isDead()) return;
    const Species& f = m.species;
    const double age = static_cast<double>(m.cycle - apex->born);
    const double force = apex->force.value_or(1);
    const double rate = force * static_cast<double>(params.leavesPerCycle);
    // The difference of two floors carries fractions over without storing them: at a rate of 1.5
    // the cycles from age 0 on give 1, 2, 1, 2 rings.
    const double due = std::floor((age + 1) * rate) - std::floor(age * rate);
    const auto n = static_cast<int64_t>(std::clamp(due, 0.0, kMostRingsPerCycle));
    const double w = params.leafLength * m.scale * params.sizeFactor(age, force) / params.widthRatio;
    const double h = w * params.ringRatio;
    int64_t c = g;
    for (int64_t i = 0; i < n; ++i) {
        const Node& ring = m.nodes[static_cast<size_t>(c)];
        const Vec3 hd = ring.heading3().unit();
        const Vec3 ax = ring.axisHeading ? ring.axisHeading->unit() : Vec3::up;
        Vec3 nd = hd;
        if (m.stepLight) {
            const Vec3 b = m.bestDirection3(ring.p3(), hd, f.perception, f.shadowA, f.farWeight);
            // The new heading is drawn by the old one, the best light and the axis direction, but
            // turns by `lightBend` at most. The next line keeps it within `maxDeviation` of the
            // axis, so small turns cannot add up to a trunk lying over. Without a light field the
            // trunk goes straight on.
            nd = hd.turned(hd * f.wDefault + b * f.wLight + ax * f.tropismAxis, params.lightBend);
            if (ax.angle(nd) > f.maxDeviation) nd = ax.turned(nd, f.maxDeviation);
        }
        Node next;
        next.id = m.nextID++;
        next.parent = c;
        next.start = ring.pos;
        next.pos = Point{ring.pos.x + h * nd.x, ring.pos.y + h * nd.y};
        next.dir = std::atan2(nd.y, nd.x);
        next.axisAngle = ring.axisAngle;
        next.order = ring.order;
        next.axisIndex = ring.axisIndex + 1;
        next.born = m.cycle;
        next.width = w;
        next.z0 = ring.z.value_or(0);
        next.z = ring.z.value_or(0) + h * nd.z;
        next.heading = nd;
        next.axisHeading = ring.axisHeading;
        next.yuccaRing = YuccaRing{w, std::nullopt, std::nullopt};
        const auto index = static_cast<int64_t>(m.nodes.size());
        m.nodes.push_back(std::move(next));
        // `ring` may dangle after the `push_back`, so the lower ring is fetched again.
        Node& below = m.nodes[static_cast<size_t>(c)];
        // The bud moves up with its birth cycle and force, so the apex age goes on counting, and
        // the ring below must lose it or both would grow next cycle.
        m.nodes[static_cast<size_t>(index)].tip = below.tip;
        below.tip.reset();
        below.axisChild = index;
        // Leaves of one cycle are staggered: with two of them the lags are 0 and 0.5.
        m.addYuccaLeaf(index, m.cycle, static_cast<double>(i) / static_cast<double>(n), params);
        c = index;
    }
}

// The buds a cut left on ring `g` wake together: the best lit always shoots, the others only in good
// light, and those that do not shoot are gone.
void wakeCutBuds(GrowthModel& m, int64_t g, const Rosette& params) {
    std::vector<Bud> woken;
    {
        Node& ring = m.nodes[static_cast<size_t>(g)];
        std::vector<Bud> resting;
        for (const Bud& b : ring.buds) {
            // With a delay of 4, a bud born in cycle 10 wakes in cycle 14. Dead buds stay on the
            // ring with the resting ones.
            if (!b.isDead() && m.cycle - b.born >= params.wakeDelay)
                woken.push_back(b);
            else
                resting.push_back(b);
        }
        ring.buds = std::move(resting);
    }
    if (woken.empty()) return;
    const Node& ring = m.nodes[static_cast<size_t>(g)];
    // New trunks start 70% of the way up the ring. The point is held by value, so it outlives the
    // nodes moving when the first one shoots.
    const Vec3 q = ring.s3() + (ring.p3() - ring.s3()) * 0.7;
    std::vector<std::pair<double, Bud>> lit;
    for (const Bud& b : woken) {
        const Vec3 bh = b.heading3().unit();
        // Light is sampled one and a half cells out along the bud. Without a light field all buds
        // count as fully lit.
        const double light =
            m.stepLight ? m.exposure3(q + bh * (m.stepLight->cell * 1.5), m.species.shadowA) : 1.0;
        lit.emplace_back(light, b);
    }
    // A stable sort keeps equally lit buds in their order on the ring, so the same plant always
    // picks the same winner.
    std::stable_sort(lit.begin(), lit.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    // At a `cutLight` of 0.75, lights of 0.9, 0.8 and 0.4 give two shoots, and 0.5 and 0.4 give
    // one.
    for (size_t k = 0; k < lit.size(); ++k)
        if (k == 0 || lit[k].first >= params.cutLight)
            m.rosetteShoot(g, q, lit[k].second.heading3().unit(), lit[k].second.force, params);
}

// Growing leaves turn their azimuth toward the light, a little every cycle.
void turnLeaves(GrowthModel& m, const Rosette& params) {
    if (!m.stepLight) return;
    const Species& f = m.species;
    const int64_t count = std::ssize(m.nodes);
    for (int64_t i = 0; i < count; ++i) {
        const Node& n = m.nodes[static_cast<size_t>(i)];
        if (!isLeafBase(n) || n.yuccaLeaf->died) continue;
        if (!(leafAge(m.cycle, *n.yuccaLeaf) < params.growCycles)) continue;
        const Vec3 b = m.bestDirection3(n.p3(), n.heading3(), f.perception, f.shadowA, f.farWeight);
        const double azimuth = n.yuccaLeaf->azimuth;
        // The azimuth lies in the x-z plane, so the light's z goes with the sine and its height is
        // ignored.
        const double x = std::cos(azimuth) * f.wDefault + b.x * f.wLight;
        const double y = std::sin(azimuth) * f.wDefault + b.z * f.wLight;
        // A sum this short has no usable direction; the negated test also skips NaN.
        if (!(std::sqrt(x * x + y * y) > 1e-6)) continue;
        // `remainder` takes the short way round: from 3.0 to -3.0 is a turn of +0.28, not -6, and
        // is then cut to `leafLightTurn`.
        const double turn = std::clamp(std::remainder(std::atan2(y, x) - azimuth, 2 * kPi),
                                       -params.leafLightTurn, params.leafLightTurn);
        // The base's new azimuth is written to the segments along the `axisChild` chain, so the
        // leaf turns as one piece. A removed segment ends the walk.
        for (std::optional<int64_t> s = i; s && *s < count && !m.nodes[static_cast<size_t>(*s)].removed;) {
            Node& segment = m.nodes[static_cast<size_t>(*s)];
            if (segment.yuccaLeaf) segment.yuccaLeaf->azimuth = azimuth + turn;
            s = segment.axisChild;
        }
    }
}

// A sucker from the base now and then. The "pollone" events are the clock: each interval is drawn
// from the number of suckers before it.
void throwSucker(GrowthModel& m, const Rosette& params) {
    int64_t suckers = 0;
    int64_t last = 0;
    for (const GrowthEvent& e : m.events)
        if (e.kind == EventKind::sucker()) {
            ++suckers;
            last = e.cycle;
        }
    const double spread = static_cast<double>(params.suckerMax - params.suckerMin);
    // Drawn from the sucker count and not from a running generator, so it stays the same on every
    // cycle until the next sucker. A hash of 0.5 with the default bounds gives 160 + 30 = 190
    // cycles. Before the first sucker the wait counts from cycle 0.
    const int64_t interval = params.suckerMin + static_cast<int64_t>(stableHash01(suckers, 61) * spread);
    const auto first = std::find_if(m.nodes.begin(), m.nodes.end(), [](const Node& n) { return !n.removed; });
    if (first == m.nodes.end() || m.cycle - last < interval) return;
    const auto r = static_cast<int64_t>(first - m.nodes.begin());
    const double a = stableHash01(suckers, 62) * 2 * kPi;
    // Half the width of the first live node plus a small gap puts the sucker beside the trunk.
    const double d = 2 * m.scale + 0.5 * first->width;
    // Copied before the shoot, which appends to `nodes` and invalidates `first`.
    const int64_t id = first->id;
    m.rosetteShoot(r, Vec3{m.base.x + std::cos(a) * d, m.base.y, std::sin(a) * d},
                   Vec3{0.15 * std::cos(a), 1, 0.15 * std::sin(a)}.unit(), std::nullopt, params);
    m.record({m.cycle, EventKind::sucker(), id, std::nullopt});
}

// Leaves past their life die; dead ones drop, hang and then vanish from the tip down.
void dropLeaves(GrowthModel& m, const Rosette& params) {
    const auto segments = static_cast<double>(params.segments);
    for (int64_t i = 0; i < std::ssize(m.nodes); ++i) {
        Node& n = m.nodes[static_cast<size_t>(i)];
        if (n.removed || !n.yuccaLeaf) continue;
        if (!n.yuccaLeaf->died) {
            // A segment is only marked here; its fall is counted from this cycle on later passes.
            if (n.leafUntil < m.cycle) n.yuccaLeaf->died = m.cycle;
            continue;
        }
        const double H =
            static_cast<double>(m.cycle - *n.yuccaLeaf->died) - params.fallCycles - params.hangCycles;
        // With 6 segments and the default times, segments 4 and 5 go 13 cycles after death, 2 and
        // 3 after 14, and the base pair after 15.
        if (H >= 0 && (1 - (H + 1) / params.fadeCycles) * segments <= static_cast<double>(n.yuccaLeaf->k))
            m.removeSubtree(i);
    }
}

}  // namespace

void GrowthModel::rosetteGrow(const Rosette& params) {
    // Neither a dead plant nor one standing still from thirst grows, but its leaves go on falling.
    if (!dead && !(care.severity > 0 && care.thirst >= 1)) {
        // The count is fixed before the loop, so rings and shoots added in this pass wait for the
        // next cycle to grow.
        const int64_t count = std::ssize(nodes);
        for (int64_t g = 0; g < count; ++g) {
            if (!isRing(nodes[static_cast<size_t>(g)])) continue;
            growApex(*this, g, params);
            if (!nodes[static_cast<size_t>(g)].buds.empty()) wakeCutBuds(*this, g, params);
        }
        turnLeaves(*this, params);
        throwSucker(*this, params);
    }
    // The order matters: a leaf base removed here lets `rosetteRings` mark its ring as gone in the
    // same cycle, and `rosetteWidths` then reads that mark.
    dropLeaves(*this, params);
    rosetteRings(params);
    rosetteWidths(params);
    rosetteShape(params);
}

void GrowthModel::rosetteCut(int64_t node, const Rosette& params) {
    if (node < 0 || node >= std::ssize(nodes)) return;
    Node& a = nodes[static_cast<size_t>(node)];
    if (a.yuccaLeaf) {
        a.yuccaLeaf->cutLength = length3(a);
        const bool upper = a.yuccaLeaf->k != 0 && a.parent;
        // An upper segment takes over the end of life of the segment below it, so the two die
        // together; a base gets its own from its birth and id.
        a.leafUntil = upper ? nodes[static_cast<size_t>(*a.parent)].leafUntil : a.born + yuccaLife(a.id);
        return;
    }

    // A side trunk cut close to where it starts does not come back.
    int64_t lowest = node;
    // Walks down the trunk until a node is not its parent's `axisChild`, which is where a side
    // trunk leaves the one that bears it.
    while (true) {
        const Node& n = nodes[static_cast<size_t>(lowest)];
        if (!n.parent) break;
        const Node& parent = nodes[static_cast<size_t>(*n.parent)];
        if (parent.axisChild != lowest || parent.yuccaLeaf) break;
        lowest = *n.parent;
    }
    const Node& foot = nodes[static_cast<size_t>(lowest)];
    // Only a foot with a parent is tested, so the main trunk gets buds however low it is cut.
    if (foot.parent && (a.s3() - foot.s3()).length() <= params.baseCut * scale) return;

    const double u = stableHash01(a.id, cycle);
    // Gives 2, 3 or 4 buds: `u` of 0.2, 0.5 and 0.9 in turn. The cap holds the result at 4 should
    // `u` reach 1.
    const int64_t count = 2 + std::min<int64_t>(static_cast<int64_t>(3 * u), 2);
    const Vec3 lean = a.heading3().unit() * kCosBudLean;
    for (int64_t i = 0; i < count; ++i) {
        // `u` also turns the whole circle of buds, which are spaced evenly: three buds stand 120
        // degrees apart.
        const double phi = (u + static_cast<double>(i) / static_cast<double>(count)) * 2 * kPi;
        const Vec3 dir = (lean + Vec3{std::cos(phi) * kSinBudLean, 0, std::sin(phi) * kSinBudLean}).unit();
        Bud bud;
        bud.angle = std::atan2(dir.y, dir.x);
        bud.born = cycle;
        bud.heading = dir;
        // At most 4 buds share a node, so a stride of 8 per id keeps the seeds of different nodes
        // apart.
        bud.force = params.cutForce.lower +
                    (params.cutForce.upper - params.cutForce.lower) * stableHash01(i + 8 * a.id, cycle + 1);
        a.buds.push_back(bud);
    }
}

void GrowthModel::rosetteRings(const Rosette& params) {
    // How far each ring's upper end has shifted in this pass. A parent must stand before its
    // children in `nodes`, or they would read a shift not yet worked out.
    std::vector<Vec3> moved(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!isRing(nodes[i])) continue;
        const std::optional<YuccaLeaf> leaf = yuccaRingLeaf(static_cast<int64_t>(i));
        Node& n = nodes[i];
        const Vec3 s = n.parent && *n.parent >= 0 && *n.parent < std::ssize(nodes)
                           ? moved[static_cast<size_t>(*n.parent)]
                           : Vec3{};
        // Without a leaf the width is worked back from the present length, so that the height
        // formula below returns that same length: 3 points at a ratio of 0.12 give a width of 25.
        if (!n.yuccaRing) {
            const double width = leaf ? leaf->length / params.widthRatio : length3(n) / params.ringRatio;
            n.yuccaRing = YuccaRing{width, std::nullopt, std::nullopt};
        }
        YuccaRing& ring = *n.yuccaRing;
        // Set once, in the first pass that finds no leaf, and kept as the start of the ring's
        // ageing.
        if (!leaf && !ring.gone) ring.gone = cycle;

        // Starts from the stored width and not from the last height, so shrinking does not
        // compound when the pass is repeated.
        double h = ring.fused.value_or(0) + ring.width * params.ringRatio;
        if (!leaf && ring.gone) {
            const double g = static_cast<double>(cycle - *ring.gone);
            // Eased at both ends: with the defaults a bare ring has 0.65 of its height after 15
            // cycles and 0.3 from 30 on.
            const double v = std::clamp(g / params.ringOldCycles, 0.0, 1.0);
            h *= (1 + (params.ringOld - 1) * v * v * (3 - 2 * v)) *
                 (1 + params.ringGrow * std::log(1 + g / 30));
        } else if (leaf) {
            // A leaf of age 0 gives 0.1 by default, so its ring has 0.235 of full height, and all
            // of it from age 9. The lower bound serves leaves that lag.
            const double f = std::clamp((leafAge(cycle, *leaf) + 1) / params.growCycles, 0.08, 1.0);
            h *= params.ringStart + (1 - params.ringStart) * f;
        }

        const Vec3 d = n.heading3().unit();
        // Heading and old end are read before the ring is moved, as both come from the node being
        // overwritten.
        const Vec3 oldEnd = n.p3();
        const Point start{n.start.x + s.x, n.start.y + s.y};
        const double z0 = n.z0.value_or(0) + s.z;
        n.start = start;
        n.z0 = z0;
        n.pos = Point{start.x + h * d.x, start.y + h * d.y};
        n.z = z0 + h * d.z;
        // Holds the parent's shift plus this ring's own change, so a ring that shrinks low down
        // lowers the trunk and side trunks above it.
        moved[i] = n.p3() - oldEnd;
    }
}

void GrowthModel::rosetteWidths(const Rosette& params) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!isRing(nodes[i])) continue;
        const std::optional<YuccaLeaf> leaf = yuccaRingLeaf(static_cast<int64_t>(i));
        Node& n = nodes[i];
        const double W = n.yuccaRing ? n.yuccaRing->width : length3(n) / params.ringRatio;
        const double t = leaf ? leafAge(cycle, *leaf) : static_cast<double>(cycle - n.born);
        double G = 1;
        if (n.yuccaRing && n.yuccaRing->gone)
            G = 1 + params.ringThicken * std::log(1 + static_cast<double>(cycle - *n.yuccaRing->gone) /
                                                          params.ringThickenCycles);
        // With the defaults a new ring has 0.4 * 0.2 = 0.08 of its width; the first factor is full
        // at age 3, the second at age 9.
        const double cone =
            params.coneStart + (1 - params.coneStart) * std::clamp(t / params.coneCycles, 0.0, 1.0);
        const double tip =
            params.tipStart + (1 - params.tipStart) * std::clamp(t / params.tipCycles, 0.0, 1.0);
        // The logarithm slows thickening with age: 60 cycles add about 17% by default.
        const double aged =
            1 + params.thicken * std::log(1 + std::max<double>(static_cast<double>(cycle - n.born), 0) / 60);
        n.width = W * cone * tip * G * aged;
    }
}

// A dead leaf still counts while its base hangs on, so a ring turns bare only once the base is
// removed. The result is a copy and stays valid when nodes move.
std::optional<YuccaLeaf> GrowthModel::yuccaRingLeaf(int64_t i) const {
    if (i < 0 || i >= std::ssize(nodes)) return std::nullopt;
    for (int64_t l : nodes[static_cast<size_t>(i)].laterals) {
        if (l < 0 || l >= std::ssize(nodes)) continue;
        const Node& n = nodes[static_cast<size_t>(l)];
        if (isLeafBase(n)) return n.yuccaLeaf;
    }
    return std::nullopt;
}

double GrowthModel::yuccaRingAge(int64_t i) const {
    if (i < 0 || i >= std::ssize(nodes)) return 0;
    if (const auto leaf = yuccaRingLeaf(i)) return leafAge(cycle, *leaf);
    return static_cast<double>(cycle - nodes[static_cast<size_t>(i)].born);
}

std::optional<double> GrowthModel::yuccaRingYellow(int64_t i) const {
    if (i < 0 || i >= std::ssize(nodes)) return std::nullopt;
    for (int64_t l : nodes[static_cast<size_t>(i)].laterals) {
        if (l < 0 || l >= std::ssize(nodes)) continue;
        const Node& n = nodes[static_cast<size_t>(l)];
        if (!isLeafBase(n)) continue;
        if (n.yuccaLeaf->died) return 1.0;
        // A life under 2 cycles counts as 1, which keeps the divisor above zero. Yellowing fills
        // the last 6%: in a life of 200 it starts at age 188 and is half done at 194.
        const double span = n.leafUntil - n.born < 2 ? 1.0 : static_cast<double>(n.leafUntil - n.born);
        return std::clamp((static_cast<double>(cycle - n.born) - 0.94 * span) / (0.06 * span), 0.0, 1.0);
    }
    return std::nullopt;
}

std::optional<double> GrowthModel::yuccaRingGone(int64_t i) const {
    if (i < 0 || i >= std::ssize(nodes)) return std::nullopt;
    const Node& n = nodes[static_cast<size_t>(i)];
    if (n.yuccaRing && n.yuccaRing->gone) return static_cast<double>(cycle - *n.yuccaRing->gone);
    return std::nullopt;
}

}  // namespace verdany
