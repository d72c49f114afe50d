#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/point.h"
#include "desktop/shared_light.h"
#include "pots/pot_kind.h"
#include "store/plant_index.h"

namespace verdany {

class Desk;
class DesktopScreen;
class PendingJobs;
class Plant;
class SceneUpdater;
class UndoStack;
struct EmptyPot;
struct Species;

// How a plant is moved: whether the move is recorded for undo, the text logged after the plant's
// name, and a change run on the work queue just before the model moves.
struct PlantMove {
    bool undoable = false;
    std::optional<std::string> event;
    std::function<void()> also;
};

// The pot and move operations of the garden: moving a plant, taking it out of its pot, giving it
// another pot, planting a sprout into an empty pot, and moving or removing the empty pots. Each
// changes the desk or one plant's model through the one-plant edit, records its undo entry and logs
// one line. The plant's card shows a pot change at once, before the model has changed. Main thread.
class PotOperations {
public:
    struct Services {
        Desk& desk;
        const DesktopScreen& screen;
        SceneUpdater& scenes;
        const PendingJobs& jobs;
        UndoStack& stack;
        std::function<double()> clock;
        std::function<SharedLight::Inputs()> lightInputs;
        std::function<void()> saveIndex;
        // A new plant of the species in the pot at the base, put on the desk with its first record.
        std::function<std::shared_ptr<Plant>(const Species&, Point base, const PotKind&)> addPlant;
    };
    explicit PotOperations(Services services);

    // Moves the plant and what it has drawn by `by`; the light is shared again among all plants.
    void move(const std::shared_ptr<Plant>& plant, Point by, PlantMove options);
    // The empty pot with that id; none when no pot has it.
    std::optional<EmptyPot> emptyPot(int64_t id) const;
    // Puts a new empty pot of `kind` on the desktop at `base`, in front of the others, recorded for undo;
    // returns its id.
    int64_t placePot(const PotKind& kind, Point base);
    // Takes the empty pot off the desktop, with the undo entries that place or move it.
    void removePot(int64_t id, bool undoable);
    void movePot(int64_t id, Point by, bool undoable);
    // A new plant of the species in the empty pot, which leaves the desktop; none when no plant could
    // be made.
    std::shared_ptr<Plant> plantSprout(const Species& species, int64_t pot);
    // Takes the plant out of its pot; with a point the pot stays there as a new empty pot.
    void unpot(const std::shared_ptr<Plant>& plant, std::optional<Point> leave);
    // Moves the plant into the empty pot, which leaves the desktop.
    void repot(const std::shared_ptr<Plant>& plant, int64_t pot);
    // Gives the plant a new pot of `kind`, from the shelf (no pot) or from an empty pot on the desktop.
    void swapPot(const std::shared_ptr<Plant>& plant, const PotKind& kind, std::optional<int64_t> pot);

private:
    // The plant's card with a whole new pot: neither potless, cracked nor broken.
    static void showNewPot(Plant& plant);

    Services services_;
};

// The index entry of an empty pot, as undo puts it back.
PlantIndex::PotEntry potEntry(const EmptyPot& pot);

}  // namespace verdany
