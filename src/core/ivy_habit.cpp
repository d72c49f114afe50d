/*
 * Supplies the ivy's buds and the states its side shoots start from. Planting, cutting and
 * reviving put buds on nodes, which ivyGrow later gathers and turns into shoots. During that
 * growth ivyBranch decides whether a new internode bears a bud, and ivyLateralState derives a side
 * shoot's first state from the internode that bears it. The lookup in icon ties an attached shoot
 * to its icon by position, as no index is stored.
 */
#include "core/ivy_habit.h"

#include <cmath>
#include <numbers>

#include "core/growth_habit.h"
#include "core/growth_model.h"
#include "core/light_field.h"

namespace verdany {

using namespace ivy_geometry;

namespace {

constexpr double kPi = std::numbers::pi;

Bud budAt(double angle, int64_t born) {
    Bud b;
    b.angle = angle;
    b.born = born;
    return b;
}

// A chance of one in `n`, compared on doubles so that 1 always succeeds; 0 succeeds too, as the
// infinite 1/0 would.
bool oneIn(double u, int64_t n) {
    return n == 0 || u < 1.0 / static_cast<double>(n);
}

}  // namespace

void IvyHabit::plant(GrowthModel& model) const {
    model.plantIvy();
}

void IvyHabit::grow(GrowthModel& model, int64_t, const LightField& light, CycleStats&) const {
    if (model.dead || model.care.growthStopped()) return;
    model.ivyGrow(params, light);
}

void IvyHabit::cut(GrowthModel& model, int64_t node, int64_t) const {
    model.ivyCut(node);
}

void IvyHabit::revive(GrowthModel& model, int64_t stump, const LightField& light) const {
    if (stump < 0 || stump >= std::ssize(model.nodes)) return;
    Node& n = model.nodes[static_cast<size_t>(stump)];
    // The side comes from the node's id and the cycle, not from the model's generator, so choosing
    // it does not shift later draws.
    const double side = stableHash01(n.id, model.cycle) < 0.5 ? 0.3 : -0.3;
    // The bud has to be in place before ivyGrow, which gathers its candidates from the nodes. It
    // replaces whatever buds the stump had.
    n.buds = {budAt(kPi / 2 + side, model.cycle)};
    model.ivyGrow(params, light);
}

void GrowthModel::plantIvy() {
    Node first;
    first.id = 0;
    first.start = base;
    first.pos = Point{base.x, base.y + species.internodeLength * scale};
    first.dir = kPi / 2;
    first.axisAngle = kPi / 2;
    first.leafUntil = species.leafLife;
    first.tip = budAt(kPi / 2, 0);
    // The three buds lean 0.6 to either side of upright and 1.1 to the left. With free at 1 and
    // rise at 7, the tip has six rising steps left before it droops.
    first.buds = {budAt(kPi / 2 + 0.6, 0), budAt(kPi / 2 - 0.6, 0), budAt(kPi / 2 + 1.1, 0)};
    first.width = species.tipWidth * scale;
    first.ivy = IvyNode(IvyNode::Mode::free, 1);
    nodes.push_back(first);
}

void GrowthModel::ivyCut(int64_t i) {
    if (i < 0 || i >= std::ssize(nodes)) return;
    Node& cutNode = nodes[static_cast<size_t>(i)];
    // The old buds give way to one that continues in the node's own direction.
    cutNode.buds = {budAt(cutNode.dir, cycle)};

    // The run of the same axis below the cut: a shoot that lost its end buds again lower down.
    std::vector<int64_t> chain;
    for (int64_t at = i;;) {
        const std::optional<int64_t> parent = nodes[static_cast<size_t>(at)].parent;
        // The walk ends at the root or where this node is a lateral, since a lateral is not its
        // parent's axisChild. The chain thus stays on one axis, nearest node first.
        if (!parent || nodes[static_cast<size_t>(*parent)].axisChild != at) break;
        chain.push_back(*parent);
        at = *parent;
    }
    if (chain.empty()) return;
    const auto n = static_cast<int64_t>(chain.size());
    // With four nodes and a draw of 0.6 this picks index 2. The remainder keeps the index in range
    // should the product round up to n.
    const auto pick = static_cast<int64_t>(std::floor(rng.nextDouble() * static_cast<double>(n))) % n;
    const bool left = rng.nextDouble() < 0.5;
    Node& below = nodes[static_cast<size_t>(chain[static_cast<size_t>(pick)])];
    below.buds.push_back(budAt(below.dir + (left ? 0.7 : -0.7), cycle));
}

bool GrowthModel::isAnchored() const {
    for (const Node& n : nodes)
        if (!n.removed && n.ivy && n.ivy->attached()) return true;
    return false;
}

std::optional<Bud> GrowthModel::ivyBranch(const IvyNode& state, double dir, const Ivy& params) {
    // Both numbers are drawn before the mode is looked at, so a call takes two draws whether or
    // not a bud results.
    const double u1 = rng.nextDouble();
    const double u2 = rng.nextDouble();
    const double f = u2 < 0.5 ? 1 : -1;
    std::optional<double> angle;
    switch (state.mode) {
        case IvyNode::Mode::ceiling:
            // The bud points straight down; ivyLateralState later gives its shoot the hanging
            // state because the bearer is in ceiling mode.
            if (oneIn(u1, params.dropEvery)) angle = -kPi / 2;
            break;
        case IvyNode::Mode::creep:
            if (oneIn(u1, params.branchCreep)) angle = kPi / 2 + 0.4 * f;
            break;
        case IvyNode::Mode::free:
            if (oneIn(u1, params.branchFree)) angle = dir + 0.7 * f;
            break;
        case IvyNode::Mode::climb:
        case IvyNode::Mode::top:
            if (!oneIn(u1, params.branchClimb)) break;
            // Branches of a climbing stem point away from what it climbs: off the icon's middle, or
            // into the area from one of its side edges.
            if (state.mode == IvyNode::Mode::top || !state.wall)
                angle = u2 < 0.5 ? 0.7 : kPi - 0.7;
            else if (state.on)
                angle = *state.wall < state.on->x ? kPi - 0.7 : 0.7;
            else
                angle = leftOfMiddle(*state.wall, supports.get()) ? 0.7 : kPi - 0.7;
            break;
    }
    if (!angle) return std::nullopt;
    return budAt(*angle, cycle);
}

IvyNode GrowthModel::ivyLateralState(int64_t k, const Bud&, const Ivy& params) {
    if (k < 0 || k >= std::ssize(nodes) || !nodes[static_cast<size_t>(k)].ivy) {
        return IvyNode(IvyNode::Mode::free, 0);
    }
    const IvyNode parent = *nodes[static_cast<size_t>(k)].ivy;
    switch (parent.mode) {
        case IvyNode::Mode::climb:
            // In 8 cases of 100 the side shoot climbs beside its parent, keeping the same wall and
            // icon; otherwise it leaves as a free shoot below.
            if (rng.nextDouble() < 0.08) {
                IvyNode same = parent;
                same.count = 0;
                return same;
            }
            break;
        case IvyNode::Mode::creep:
            if (rng.nextDouble() < 0.1) {
                IvyNode back = parent;
                back.dirX = static_cast<int8_t>(-parent.dirX);
                back.count = 0;
                return back;
            }
            break;
        case IvyNode::Mode::ceiling: {
            // Short hanging shoots are more likely than long ones.
            const double u = rng.nextDouble();
            IvyNode hanging(IvyNode::Mode::free, 1000);
            // Squaring u favours small values: with the defaults 25 and 170, u = 0.5 gives 25 +
            // floor(36.25) = 61 steps. The 1000 in free makes the stepper droop the shoot and
            // apply this limit.
            hanging.limit = params.dropMin +
                            static_cast<int64_t>(
                                std::floor(u * u * static_cast<double>(params.dropMax - params.dropMin)));
            return hanging;
        }
        case IvyNode::Mode::free:
        case IvyNode::Mode::top:
            break;
    }
    IvyNode side(IvyNode::Mode::free, 0);
    // Without skip a shoot leaving an icon's stem would be caught by that same icon at once. The
    // wall of the area is no icon, so away does the same for it: -1 bars the left wall, 1 the
    // right.
    side.skip = parent.skip ? parent.skip : parent.on;
    side.away = parent.away;
    if (parent.mode == IvyNode::Mode::climb && !parent.on && parent.wall)
        side.away = static_cast<int8_t>(leftOfMiddle(*parent.wall, supports.get()) ? -1 : 1);
    return side;
}

const Rect* GrowthModel::icon(std::optional<Point> near, const Supports& supports) {
    if (!near) return nullptr;
    // The first match wins. An icon that has moved by 6 points or more on either axis is no longer
    // found, and the stepper then lets the shoot go.
    for (const Rect& r : supports.icons)
        if (ivy_geometry::near(centre(r), *near)) return &r;
    return nullptr;
}

}  // namespace verdany
