/*
 * Removes parts of the plant, by a single cut or by the gardener's pruning of a dead plant to a
 * stump, and tells which parts would go. Removal only marks nodes and unlinks them from their
 * parent, so the indexes held by other nodes stay valid. The gardener's path starts with
 * stumpPlan, which both the listing of cuts and the real pruning follow. Pruning must come before
 * gardenerShoot, which does nothing while the plant is dead and finds the stump by the id that
 * pruning returned.
 */
#include <algorithm>
#include <cmath>

#include "core/growth_model.h"
#include "core/light_field.h"

namespace verdany {

namespace {

double nodeLength(const Node& n) {
    return std::hypot(n.pos.x - n.start.x, n.pos.y - n.start.y);
}

Point along(const Node& n, double t) {
    return {n.start.x + (n.pos.x - n.start.x) * t, n.start.y + (n.pos.y - n.start.y) * t};
}

// Keeps the part of the node up to `t` of its length, in depth too.
void shorten(Node& n, double t) {
    n.pos = along(n, t);
    if (n.z) {
        const double z0 = n.z0.value_or(0);
        // Depth is shortened from its own start: z0 = 2, z = 6 and t = 0.25 give 3. A missing z0
        // counts as 0.
        n.z = z0 + (*n.z - z0) * t;
    }
}

// The node's children in the order the gardener takes them: the axis child, then the laterals.
std::vector<int64_t> children(const Node& n) {
    std::vector<int64_t> out;
    if (n.axisChild) out.push_back(*n.axisChild);
    out.insert(out.end(), n.laterals.begin(), n.laterals.end());
    return out;
}

}  // namespace

// Walks the tree with its own stack instead of recursion and lists the starting node first.
// Indexes out of range are skipped, and a removed node hides whatever hangs below it.
std::vector<int64_t> GrowthModel::subtree(int64_t index) const {
    std::vector<int64_t> out;
    std::vector<int64_t> stack{index};
    const int64_t count = std::ssize(nodes);
    while (!stack.empty()) {
        const int64_t i = stack.back();
        stack.pop_back();
        if (i < 0 || i >= count) continue;
        const Node& n = nodes[static_cast<size_t>(i)];
        if (n.removed) continue;
        out.push_back(i);
        if (n.axisChild) stack.push_back(*n.axisChild);
        stack.insert(stack.end(), n.laterals.begin(), n.laterals.end());
    }
    return out;
}

int64_t GrowthModel::removeSubtree(int64_t index) {
    if (index < 0 || index >= std::ssize(nodes)) return 0;
    // The list has to be complete before the first mark, because subtree does not enter removed
    // nodes.
    const std::vector<int64_t> marked = subtree(index);
    for (int64_t i : marked) nodes[static_cast<size_t>(i)].removed = true;
    const Node& n = nodes[static_cast<size_t>(index)];
    if (n.parent && *n.parent >= 0 && *n.parent < std::ssize(nodes)) {
        Node& parent = nodes[static_cast<size_t>(*n.parent)];
        std::erase(parent.laterals, index);
        if (parent.axisChild == index) parent.axisChild.reset();
    }
    return std::ssize(marked);
}

// Returns the number of nodes affected, the shortened one included, so 1 means a node without live
// children and 0 means the cut was refused.
int64_t GrowthModel::cut(int64_t node, double at) {
    if (node < 0 || node >= std::ssize(nodes)) return 0;
    // A fraction that is not a number would leave a node no stored model may hold.
    if (!std::isfinite(at) || nodes[static_cast<size_t>(node)].removed || isProtected(node)) return 0;

    int64_t removed = 0;
    // This is a copy because removeSubtree erases from the node's own list of laterals while the
    // loop runs.
    const std::vector<int64_t> below = children(nodes[static_cast<size_t>(node)]);
    for (int64_t child : below) removed += removeSubtree(child);

    Node& n = nodes[static_cast<size_t>(node)];
    // A cut never lengthens the node it falls on.
    shorten(n, std::clamp(at, 0.1, 1.0));
    n.tip.reset();
    n.buds.clear();
    n.leafUntil = 0;
    n.stub = true;
    // Both values are taken before the habit receives the whole model to change, so nothing after
    // that call reads through n.
    const int64_t id = n.id;
    const int64_t order = n.order;

    const GrowthHabit habit = species.habit;
    habit.cut(*this, node, order);
    record({cycle, EventKind::cut(), id, at});
    return removed + 1;
}

// The values are listed in the order of the Snapshot's members. Care, roots, pot, scale and the
// dead flag are not among them, so restore leaves those as they are; potState covers the pot.
GrowthModel::Snapshot GrowthModel::snapshot() const {
    return {nodes, events, rootReserve, rng, cycle, base, nextID, bloom};
}

void GrowthModel::restore(const Snapshot& s) {
    nodes = s.nodes;
    events = s.events;
    rootReserve = s.rootReserve;
    rng = s.rng;
    cycle = s.cycle;
    base = s.base;
    nextID = s.nextID;
    bloom = s.bloom;
}

std::vector<bool> GrowthModel::shedsNext() const {
    std::vector<bool> next(nodes.size(), false);
    if (dead || !species.habit.dropsLeaves()) return next;
    // While a bloom holds its leaves back the growth step sheds nothing.
    if (bloom && bloom->start && !bloom->skipped &&
        (!bloom->leafStart || cycle < *bloom->leafStart + bloom->span))
        return next;

    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.removed || next[i]) continue;
        // The hash spreads the patience so that nodes starving equally long do not all fall
        // together. With a patience of 10 and a hash of 0.5 the limit is 13, and a node at 12 is
        // marked, because the coming step is counted as one more.
        const int64_t patience = species.shedPatience + static_cast<int64_t>(6 * stableHash01(n.id, 5));
        bool sheds = n.starving > 0 && n.starving + 1 >= patience;
        if (species.crowdShed && n.crowded) {
            const int64_t crowd =
                species.crowdShed->patience + static_cast<int64_t>(6 * stableHash01(n.id, 9));
            sheds = sheds || *n.crowded + 1 >= crowd;
        }
        if (!sheds) continue;
        // The whole branch goes with its node, and the entries set here let the outer loop skip
        // those descendants.
        for (int64_t j : subtree(static_cast<int64_t>(i))) next[static_cast<size_t>(j)] = true;
    }
    return next;
}

bool GrowthModel::canRevive() const {
    return dead && !potBroken && !potless;
}

// Follows the trunk up from the first live node without a parent until the wanted length is used
// up. With two nodes of length 10 and a stump of 14, the first uses 10 and the second becomes the
// top with t = 0.4. A plant shorter than the stump keeps its last trunk node whole, with t = 1.
std::optional<GrowthModel::StumpPlan> GrowthModel::stumpPlan(double length) const {
    const int64_t count = std::ssize(nodes);
    auto live = [&](std::optional<int64_t> i) {
        return i && *i >= 0 && *i < count && !nodes[static_cast<size_t>(*i)].removed;
    };
    std::optional<int64_t> a;
    for (int64_t i = 0; i < count && !a; ++i)
        if (!nodes[static_cast<size_t>(i)].removed && !nodes[static_cast<size_t>(i)].parent) a = i;
    if (!a) return std::nullopt;

    StumpPlan plan;
    double walked = 0;
    while (true) {
        const Node& n = nodes[static_cast<size_t>(*a)];
        plan.nodes.push_back(*a);
        const double c = nodeLength(n);
        if (length <= walked + c) {
            plan.top = *a;
            // At least a twentieth of the top node stays, even for a length of zero or less, and
            // the small divisor guards a node without length.
            plan.t = std::max((length - walked) / std::max(c, 1e-6), 0.05);
            return plan;
        }
        walked += c;
        std::optional<int64_t> up;
        if (live(n.axisChild)) {
            up = n.axisChild;
        } else {
            // A leader regrown from a side bud carries the trunk on.
            for (int64_t l : n.laterals)
                if (live(l) && nodes[static_cast<size_t>(l)].order == 0) {
                    up = l;
                    break;
                }
        }
        if (!up) {
            plan.top = *a;
            plan.t = 1;
            return plan;
        }
        a = up;
    }
}

// Lists the cuts without touching the plant, by the same choices as gardenerPrune, so the two have
// to change together. A fraction of 0 stands for a branch taken off whole at its start.
std::vector<GrowthModel::GardenerCut> GrowthModel::gardenerCuts(double stump) const {
    std::vector<GardenerCut> cuts;
    const auto plan = stumpPlan(stump);
    if (!plan) return cuts;
    for (size_t k = 0; k < plan->nodes.size(); ++k) {
        const int64_t i = plan->nodes[k];
        // The top's own cut takes its children with it.
        if (i == plan->top && plan->t < 1) break;
        // The plan's next node stays on the plant; the last node has none.
        const bool hasOnward = k + 1 < plan->nodes.size();
        for (int64_t c : children(nodes[static_cast<size_t>(i)])) {
            if ((hasOnward && c == plan->nodes[k + 1]) || nodes[static_cast<size_t>(c)].removed) continue;
            cuts.push_back({c, 0, nodes[static_cast<size_t>(c)].start});
        }
    }
    if (plan->t < 1) {
        const Node& top = nodes[static_cast<size_t>(plan->top)];
        cuts.push_back({plan->top, plan->t, along(top, plan->t)});
    }
    return cuts;
}

std::optional<GrowthModel::GardenerPruned> GrowthModel::gardenerPrune(double stump) {
    if (!canRevive()) return std::nullopt;
    const auto plan = stumpPlan(stump);
    if (!plan) return std::nullopt;

    int64_t removed = 0;
    for (size_t k = 0; k < plan->nodes.size(); ++k) {
        const int64_t i = plan->nodes[k];
        // The plan's next node stays on the plant; the last node has none.
        const bool hasOnward = k + 1 < plan->nodes.size();
        for (int64_t c : children(nodes[static_cast<size_t>(i)])) {
            if ((hasOnward && c == plan->nodes[k + 1]) || nodes[static_cast<size_t>(c)].removed) continue;
            removed += removeSubtree(c);
        }
        Node& n = nodes[static_cast<size_t>(i)];
        // The trunk nodes that stay lose tip, buds and leaves as well, so the stump starts bare.
        // Clearing the starving count keeps shedsNext from marking them for the hunger of the
        // former life.
        n.tip.reset();
        n.buds.clear();
        n.leafUntil = 0;
        n.starving = 0;
    }
    Node& top = nodes[static_cast<size_t>(plan->top)];
    if (plan->t < 1) shorten(top, plan->t);
    top.stub = true;

    dead = false;
    care.revive();
    record({cycle, EventKind::revived(), top.id, static_cast<double>(removed)});
    // The id is handed out rather than the index, and gardenerShoot looks the node up by it.
    return GardenerPruned{removed, top.id};
}

void GrowthModel::gardenerShoot(int64_t stump, LightField& light) {
    if (dead) return;
    const auto at =
        std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return !n.removed && n.id == stump; });
    if (at == nodes.end()) return;
    const auto index = static_cast<int64_t>(at - nodes.begin());
    // The new shoot looks for light in a field that knows the plant has lost its crown.
    castShadow(light, std::nullopt, true);
    const GrowthHabit habit = species.habit;
    habit.revive(*this, index, light);
}

}  // namespace verdany
