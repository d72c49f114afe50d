#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/growth_model.h"
#include "core/point.h"
#include "store/plant_index.h"

namespace verdany {

struct DrawState;

// A box one value passes through: the recording operation fills it later (on the work queue, or as its
// history records are written) while the undo entry that holds it already sits on the stack.
template <class T>
struct Shared {
    T value{};
};

// One undoable change of the garden. Plants are named by their number, empty pots by their id; what
// reverting needs is kept by value, or in a `Shared` box filled after the action was recorded.
struct GardenAction {
    // A cut: the model before it, the pieces that fell, the drawn state the animation started from,
    // and the sequence numbers of the history records the cut wrote.
    struct Cut {
        int64_t plant = 0;
        GrowthModel::Snapshot snapshot;
        std::vector<int64_t> pieces;
        std::shared_ptr<Shared<std::shared_ptr<const DrawState>>> start;
        std::shared_ptr<Shared<std::vector<int64_t>>> history;
    };
    struct Move {
        int64_t plant = 0;
        Point by;
    };
    // A plant set aside brought back onto the desktop.
    struct TakeOut {
        int64_t plant = 0;
    };
    // An empty pot put on the desktop from the shelf.
    struct PlacePot {
        int64_t pot = 0;
    };
    struct MovePot {
        int64_t pot = 0;
        Point by;
    };
    // A sprout planted into the empty pot `pot`.
    struct PlantSprout {
        int64_t plant = 0;
        PlantIndex::PotEntry pot;
    };
    struct RemovePot {
        PlantIndex::PotEntry pot;
    };
    // A plant taken out of its pot, with the pot as it was and the empty pot left standing, if any.
    struct Unpot {
        int64_t plant = 0;
        std::shared_ptr<Shared<std::optional<GrowthModel::PotState>>> state;
        std::optional<int64_t> pot;
    };
    // A plant put into another pot: the pot as it was, the former kind, how far the plant moved, and the
    // empty pot the repot used up (none when the pot came from the shelf).
    struct Repot {
        int64_t plant = 0;
        std::shared_ptr<Shared<std::optional<GrowthModel::PotState>>> state;
        std::string from;
        Point by;
        std::optional<PlantIndex::PotEntry> pot;
    };
    // Actions undone together, in the order they happened.
    struct Group {
        std::vector<GardenAction> actions;
    };

    using Case =
        std::variant<Cut, Move, TakeOut, PlacePot, MovePot, PlantSprout, RemovePot, Unpot, Repot, Group>;
    Case value;

    // Whether the action, or any member of a group at any depth, concerns the plant.
    bool touches(int64_t plant) const;
    // The action with everything that concerns the plant taken out; none when nothing remains. A group
    // keeps what remains as a group, even of one.
    std::optional<GardenAction> without(int64_t plant) const;
};

}  // namespace verdany
