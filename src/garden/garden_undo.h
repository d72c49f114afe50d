#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/passage.h"
#include "garden/garden_action.h"

namespace verdany {

class Desk;
class DesktopScreen;
class PendingJobs;
class Plant;
class PotOperations;
class SceneUpdater;
class SerialQueue;
class UndoStack;

// The passage by which a reverted plant reaches its restored drawing: it keeps its running animation
// while that is below its end or another edit is pending, else it morphs for `seconds`.
Passage undoPassage(double progress, int64_t pending, double seconds);

// Reverts garden actions: the model changes go through the one-plant edit pattern, the empty pots
// through the desk. A plant or pot that is gone since the action was recorded makes its case a no-op.
// Main thread.
class GardenUndo {
public:
    struct Services {
        Desk& desk;
        const DesktopScreen& screen;
        SceneUpdater& scenes;
        const PendingJobs& jobs;
        SerialQueue& work;
        SerialQueue& history;
        UndoStack& stack;
        // Moves plants and removes or moves empty pots as the hand does, without recording the undo.
        PotOperations& pots;
        std::function<double()> clock;
        std::function<void()> saveIndex;
        // Takes the cut pieces away: a piece still falling goes at once, one not yet dropped never falls.
        std::function<void(const std::vector<int64_t>& pieces)> withdrawPieces;
        // Takes a plant off the desktop, and deletes its folder.
        std::function<void(const std::shared_ptr<Plant>&)> removePlant;
        std::function<void(const std::shared_ptr<Plant>&)> deleteFolder;
        // Sets a plant aside again.
        std::function<void(const std::shared_ptr<Plant>&)> putAside;
    };
    explicit GardenUndo(Services services);

    // Reverts the last entry of the stack; nothing when it is empty.
    void undoLast();
    // Reverts one action; a group from its last member to its first.
    void undo(const GardenAction& action);
    // Puts the empty pot of an index entry back on the desktop, pulled inside the screen's margins, with
    // its own id; the next pot id is raised past it.
    void restorePot(const PlantIndex::PotEntry& entry);

private:
    void revert(const GardenAction::Cut& cut);
    void revert(const GardenAction::Move& move);
    void revert(const GardenAction::TakeOut& takeOut);
    void revert(const GardenAction::PlacePot& place);
    void revert(const GardenAction::MovePot& move);
    void revert(const GardenAction::PlantSprout& planted);
    void revert(const GardenAction::RemovePot& removed);
    void revert(const GardenAction::Unpot& unpot);
    void revert(const GardenAction::Repot& repot);
    void revert(const GardenAction::Group& group);

    // The passage rule with the plant's progress now.
    Passage passageFor(const Plant& plant, double seconds) const;

    Services services_;
};

}  // namespace verdany
