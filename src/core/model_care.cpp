/*
 * Applies the harm of neglect to a plant and keeps its roots, pot and geometry up to date. Damage
 * comes in two stages: leaves fall by a fixed hash per node, then buds die from the top down until
 * the whole plant is dead. Roots grow with the leaf count, and their share of the pot takes it
 * from whole to cracked to broken. Moving and scaling rewrite the stored coordinates in place, so
 * a new position kept in a node has to be handled in both.
 */
#include <algorithm>
#include <cmath>

#include "core/growth_model.h"

namespace verdany {

namespace {

// A bud with its rank in the order of dying. The pointer leads into the nodes, so a list of these
// holds only while no node or bud is added or taken away.
struct BudRef {
    double key = 0;
    Bud* bud = nullptr;
};

double fillOf(double roots, double capacity) {
    return roots / std::max(capacity, 1e-6);
}

bool finitePoint(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

void GrowthModel::careDamage() {
    if (species.habit.shedsBranches()) {
        const double share = care.leafFall();
        if (share > 0) {
            int64_t hit = 0;
            for (Node& n : nodes) {
                if (n.removed || n.leafUntil < cycle - 100) continue;
                // The hash is fixed per node, so the same share picks the same nodes again and a
                // larger one adds to them: 0.25 takes hashes above 0.75, 0.4 those above 0.6.
                if (stableHash01(n.id, 91) > 1 - share) {
                    // Far enough back that no later renewal of leaves counts it as leafy again.
                    n.leafUntil = cycle - 1000;
                    ++hit;
                }
            }
            if (hit > 0) {
                care.sinceFall = 0;
                record({cycle, EventKind::leavesFell(), std::nullopt, static_cast<double>(hit)});
            }
        }
    }

    // Once dead, a plant keeps its dried buds and its one record of the death until the gardener.
    if (dead || !care.harsh() || care.starveDays <= care.starveGrace) return;
    const double c = care.budDeath();
    if (!(c > 0)) return;

    std::vector<BudRef> candidates;
    const double reach = 3 * species.internodeLength * scale;
    for (Node& n : nodes) {
        if (n.removed) continue;
        // Higher buds go first, but a fixed offset per node, scaled by three internodes, makes the
        // dying front uneven and still the same on every call.
        const double key = n.pos.y + reach * stableHash01(n.id, 17);
        if (n.tip) candidates.push_back({key, &*n.tip});
        for (Bud& b : n.buds) candidates.push_back({key - 1, &b});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const BudRef& a, const BudRef& b) { return a.key > b.key; });

    const auto count = static_cast<int64_t>(candidates.size());
    // Buds already dead stay in the list, so c is a share of all buds and not of the living ones.
    // With c = 0.1 and 25 buds, ceil(2.5) = 3 are reached, and a repeat on the unchanged plant
    // kills no more.
    const int64_t reached = std::min(static_cast<int64_t>(std::ceil(c * static_cast<double>(count))), count);
    int64_t died = 0;
    for (int64_t i = 0; i < reached; ++i) {
        Bud& b = *candidates[static_cast<size_t>(i)].bud;
        if (b.isDead()) continue;
        b.dead = true;
        ++died;
    }
    if (died > 0) record({cycle, EventKind::budsDied(), std::nullopt, static_cast<double>(died)});
    // A plant without buds has a count of 0 and passes this test too, so it dies here.
    if (reached >= count) {
        dead = true;
        record({cycle, EventKind::died(), std::nullopt, std::nullopt});
    }
}

void GrowthModel::growRoots(int64_t leaves) {
    const double n = static_cast<double>(std::max(leaves, int64_t{0}));
    const double e = species.rootsLeafExponent;
    roots += (e == 1 ? n : std::pow(n, e)) * species.rootsPerLeaf;

    if (!potCapacity || potBroken || potless) return;
    const double fill = fillOf(roots, *potCapacity);
    // Cracking and breaking sit in separate branches, so one call never does both, however far the
    // roots jump.
    if (!potCrackedAt) {
        if (fill >= potCrackFill) {
            potCrackedAt = cycle;
            record({cycle, EventKind::potCracked(), std::nullopt, std::nullopt});
        }
    } else if (fill >= 1 && cycle - *potCrackedAt >= potMinCrackCycles) {
        potBroken = true;
        record({cycle, EventKind::potBroken(), std::nullopt, std::nullopt});
    }
}

// The slower of the two conditions for breaking sets the progress. With a crack fill of 0.8, a
// fill of 0.9 and 3 of 10 cycles passed, the parts are 0.5 and 0.3, so the result is 0.3. Without
// a capacity the -4 is clamped to 0.
double GrowthModel::potCrackProgress() const {
    if (!potCrackedAt) return 0;
    if (potBroken) return 1;
    const double byFill =
        potCapacity ? (fillOf(roots, *potCapacity) - potCrackFill) / (1 - potCrackFill) : -4;
    const double byAge = static_cast<double>(cycle - *potCrackedAt) / static_cast<double>(potMinCrackCycles);
    return std::clamp(std::min(byFill, byAge), 0.0, 1.0);
}

double GrowthModel::potFill() const {
    return potCapacity ? fillOf(roots, *potCapacity) : 0;
}

double GrowthModel::pour(bool water, double amount) {
    if (potBroken || potless || !(amount > 0)) return 0;
    double& level = water ? care.water : care.nutrients;
    // The level stops at 1, but the caller gets the whole amount back: 0.3 poured onto 0.9 leaves
    // 1 and returns 0.3.
    level = std::min(level + amount, 1.0);
    return amount;
}

void GrowthModel::repot(double capacity) {
    potCapacity = capacity;
    potCrackedAt.reset();
    potBroken = false;
    potless = false;
    record({cycle, EventKind::repotted(), std::nullopt, std::nullopt});
}

void GrowthModel::unpot() {
    potless = true;
    potCrackedAt.reset();
    potBroken = false;
    care.water = 0;
    care.nutrients = 0;
    record({cycle, EventKind::unpotted(), std::nullopt, std::nullopt});
}

GrowthModel::PotState GrowthModel::potState() const {
    return {potCapacity, potCrackedAt, potBroken, potless, care.water, care.nutrients};
}

// Puts back what potState took, without recording an event. The roots are not part of that state
// and keep their present size.
void GrowthModel::restorePot(const PotState& state) {
    potCapacity = state.capacity;
    potCrackedAt = state.crackedAt;
    potBroken = state.broken;
    potless = state.potless;
    care.water = state.water;
    care.nutrients = state.nutrients;
}

void GrowthModel::setPotFill(double fraction) {
    // A value that is not a number would leave roots that no stored model may hold.
    if (!potCapacity || !std::isfinite(fraction)) return;
    roots = std::max(fraction, 0.0) * *potCapacity;
    // Brings the crack in line with the new fill. An existing crack keeps its cycle, so its age
    // goes on counting.
    if (fillOf(roots, *potCapacity) < potCrackFill)
        potCrackedAt.reset();
    else if (!potCrackedAt)
        potCrackedAt = cycle;
}

void GrowthModel::translate(Point by) {
    if (!finitePoint(by)) return;
    auto move = [&](Point& p) {
        p.x += by.x;
        p.y += by.y;
    };
    move(base);
    for (Node& n : nodes) {
        move(n.start);
        move(n.pos);
        // A climbing shoot steps along its wall line; left behind, it would jump back to it.
        if (n.ivy && n.ivy->wall) *n.ivy->wall += by.x;
    }
    if (bloom)
        for (FallenFlower& f : bloom->fallen) {
            if (f.x) *f.x += by.x;
            if (f.y) *f.y += by.y;
        }
}

void GrowthModel::setScale(double s) {
    if (!(s > 0) || !std::isfinite(s) || std::abs(s - scale) <= 1e-6) return;
    // Only the ratio to the present scale is applied: going from 2 to 3 gives 1.5, and a point 10
    // right of the base moves to 15. The base itself stays put.
    const double f = s / scale;
    auto about = [&](Point& p) {
        p.x = base.x + (p.x - base.x) * f;
        p.y = base.y + (p.y - base.y) * f;
    };
    for (Node& n : nodes) {
        about(n.start);
        about(n.pos);
        n.width *= f;
        if (n.z0) *n.z0 *= f;
        if (n.z) *n.z *= f;
        // The habits lay these lengths out again every cycle; unscaled, the plant would snap back.
        if (n.yuccaLeaf) {
            n.yuccaLeaf->length *= f;
            if (n.yuccaLeaf->width) *n.yuccaLeaf->width *= f;
            if (n.yuccaLeaf->cutLength) *n.yuccaLeaf->cutLength *= f;
        }
        if (n.yuccaRing) {
            n.yuccaRing->width *= f;
            if (n.yuccaRing->fused) *n.yuccaRing->fused *= f;
        }
        if (n.ivy && n.ivy->wall) *n.ivy->wall = base.x + (*n.ivy->wall - base.x) * f;
    }
    if (bloom)
        for (FallenFlower& fl : bloom->fallen) {
            if (fl.x) *fl.x = base.x + (*fl.x - base.x) * f;
            if (fl.y) *fl.y = base.y + (*fl.y - base.y) * f;
        }
    scale = s;
}

}  // namespace verdany
