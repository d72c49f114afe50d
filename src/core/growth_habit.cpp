#include "core/growth_habit.h"

#include <numbers>

#include "core/growth_model.h"

namespace verdany {

namespace {

// Until a habit grows, planting lays one upright trunk internode with its terminal bud at the base.
void plantUprightTrunk(GrowthModel& model) {
    const Species form = model.form();
    Node trunk;
    trunk.id = 0;
    trunk.start = model.base;
    trunk.pos = Point{model.base.x, model.base.y + form.internodeLength};
    trunk.dir = std::numbers::pi / 2;
    trunk.axisAngle = std::numbers::pi / 2;
    trunk.leafUntil = form.leafLife;
    trunk.width = form.tipWidth;
    Bud tip;
    tip.angle = std::numbers::pi / 2;
    trunk.tip = tip;
    model.nodes.push_back(trunk);
}

}  // namespace

// Placeholder habits: each moves to its own file when it grows.
void IvyHabit::plant(GrowthModel& model) const { plantUprightTrunk(model); }
void IvyHabit::grow(GrowthModel&, int64_t, const LightField&, CycleStats&) const {}
void IvyHabit::cut(GrowthModel&, int64_t, int64_t) const {}
void IvyHabit::revive(GrowthModel&, int64_t, const LightField&) const {}

void RosetteHabit::plant(GrowthModel& model) const { plantUprightTrunk(model); }
void RosetteHabit::grow(GrowthModel&, int64_t, const LightField&, CycleStats&) const {}
void RosetteHabit::cut(GrowthModel&, int64_t, int64_t) const {}
void RosetteHabit::revive(GrowthModel&, int64_t, const LightField&) const {}

}  // namespace verdany
