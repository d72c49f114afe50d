/*
 * Decides how an undoable action relates to one plant: whether it concerns the plant, and what is
 * left once that plant's share is gone. Groups are walked recursively, while PlantOf settles
 * single actions by reading their plant number. Neither query changes the action it is called on.
 */
#include "garden/garden_action.h"

namespace verdany {
namespace {

struct PlantOf {
    std::optional<int64_t> operator()(const GardenAction::Cut& a) const { return a.plant; }
    std::optional<int64_t> operator()(const GardenAction::Move& a) const { return a.plant; }
    std::optional<int64_t> operator()(const GardenAction::TakeOut& a) const { return a.plant; }
    std::optional<int64_t> operator()(const GardenAction::PlantSprout& a) const { return a.plant; }
    std::optional<int64_t> operator()(const GardenAction::Unpot& a) const { return a.plant; }
    std::optional<int64_t> operator()(const GardenAction::Repot& a) const { return a.plant; }
    // Overload resolution prefers the exact overloads above, so this one takes the cases with no
    // plant number, such as PlacePot.
    template <class Other>
    std::optional<int64_t> operator()(const Other&) const {
        return std::nullopt;
    }
};

}  // namespace

bool GardenAction::touches(int64_t plant) const {
    if (const auto* group = std::get_if<Group>(&value)) {
        for (const GardenAction& action : group->actions) {
            if (action.touches(plant)) return true;
        }
        return false;
    }
    // An empty optional equals no number, so pot actions are false even for plant 0.
    return std::visit(PlantOf{}, value) == plant;
}

std::optional<GardenAction> GardenAction::without(int64_t plant) const {
    if (const auto* group = std::get_if<Group>(&value)) {
        Group kept;
        for (const GardenAction& action : group->actions) {
            if (std::optional<GardenAction> rest = action.without(plant))
                kept.actions.push_back(std::move(*rest));
        }
        // A group of two moves of plant 3 ends here for plant 3, and so does a group that was
        // empty already.
        if (kept.actions.empty()) return std::nullopt;
        return GardenAction{std::move(kept)};
    }
    if (touches(plant)) return std::nullopt;
    return *this;
}

}  // namespace verdany
