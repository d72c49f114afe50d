#pragma once

#include <cstdint>
#include <variant>

#include "core/ivy.h"
#include "core/rosette.h"

namespace verdany {

class GrowthModel;
class LightField;
struct CycleStats;

// The branching habit: shoots grow from lateral and terminal buds.
struct BudHabit {
    void plant(GrowthModel& model) const;
    void grow(GrowthModel& model, int64_t count, const LightField& light, CycleStats& stats) const;
    void cut(GrowthModel& model, int64_t node, int64_t order) const;
    void revive(GrowthModel& model, int64_t stump, const LightField& light) const;
    bool dropsLeaves() const { return true; }
    bool shedsBranches() const { return true; }
};

// The climbing and creeping habit of the ivy.
struct IvyHabit {
    Ivy params;
    void plant(GrowthModel& model) const;
    void grow(GrowthModel& model, int64_t count, const LightField& light, CycleStats& stats) const;
    void cut(GrowthModel& model, int64_t node, int64_t order) const;
    void revive(GrowthModel& model, int64_t stump, const LightField& light) const;
    bool dropsLeaves() const { return false; }
    bool shedsBranches() const { return false; }
};

// The rosette habit: a trunk of rings crowned by rosettes of strap leaves.
struct RosetteHabit {
    Rosette params;
    void plant(GrowthModel& model) const;
    void grow(GrowthModel& model, int64_t count, const LightField& light, CycleStats& stats) const;
    void cut(GrowthModel& model, int64_t node, int64_t order) const;
    void revive(GrowthModel& model, int64_t stump, const LightField& light) const;
    bool dropsLeaves() const { return false; }
    bool shedsBranches() const { return false; }
};

// The interface through which a species grows: a value holding one of the three habits.
class GrowthHabit {
public:
    using Kind = std::variant<BudHabit, IvyHabit, RosetteHabit>;

    GrowthHabit(BudHabit habit) : kind_(habit) {}
    GrowthHabit(IvyHabit habit) : kind_(habit) {}
    GrowthHabit(RosetteHabit habit) : kind_(habit) {}

    // Appends the first internode (id 0) at the model's base, with its buds, to a cleared model.
    void plant(GrowthModel& model) const {
        std::visit([&](const auto& h) { h.plant(model); }, kind_);
    }
    // Grows new internodes from the buds of the first `count` nodes.
    void grow(GrowthModel& model, int64_t count, const LightField& light, CycleStats& stats) const {
        std::visit([&](const auto& h) { h.grow(model, count, light, stats); }, kind_);
    }
    // Lets the habit answer a cut of the node at index `node` of branching order `order`.
    void cut(GrowthModel& model, int64_t node, int64_t order) const {
        std::visit([&](const auto& h) { h.cut(model, node, order); }, kind_);
    }
    // Raises a new shoot on the stump whose top node is at index `stump`.
    void revive(GrowthModel& model, int64_t stump, const LightField& light) const {
        std::visit([&](const auto& h) { h.revive(model, stump, light); }, kind_);
    }
    bool dropsLeaves() const {
        return std::visit([](const auto& h) { return h.dropsLeaves(); }, kind_);
    }
    bool shedsBranches() const {
        return std::visit([](const auto& h) { return h.shedsBranches(); }, kind_);
    }

    const Kind& kind() const { return kind_; }
    template <class H>
    const H* as() const {
        return std::get_if<H>(&kind_);
    }

private:
    Kind kind_;
};

}  // namespace verdany
