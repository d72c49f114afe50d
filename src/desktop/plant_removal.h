#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPoint>

#include "desktop/lifetime.h"
#include "store/plant_store.h"

namespace verdany {

class ConfirmBubble;
class Desk;
class DesktopLight;
class FlowerGround;
class GardenSlot;
class Plant;
class PlantHistory;
class PlantWindows;
class SerialQueue;

// Taking plants away: off the desktop (the folder stays in the store, for the shelf, a gift or an undo),
// out of the store, or both at the user's request after asking. Main thread; the deletion of a folder
// waits for every job already queued for the plant.
class PlantRemoval {
public:
    struct Services {
        Desk& desk;
        const PlantStore& store;
        FlowerGround& flowers;
        PlantWindows& windows;
        GardenSlot& garden;
        DesktopLight& light;
        SerialQueue& work;
        ConfirmBubble& confirm;
        // Writes the index and the plant states, without history records.
        std::function<void()> saveIndex;
        // Where the mouse pointer is now, in Qt's global coordinates.
        std::function<QPoint()> pointer;
        // Whether someone is working on the plant (the gardener): such a plant is not taken away.
        std::function<bool(int64_t plant)> held;
    };
    explicit PlantRemoval(Services services);

    // Takes the plant off the desktop: its window, fallen flowers, garden layers and undo entries go,
    // the selection moves on, the others share the light it leaves, and the index is saved. Writes no
    // state or history of the plant; a caller that keeps it writes its state itself.
    void remove(Plant& plant);
    // After every job queued so far on the work queue and then on the history queue, closes the history
    // and deletes the folder. A name that is not a plant id deletes nothing.
    void deleteFolder(const std::string& name, std::shared_ptr<PlantHistory> history);
    // Asks, and on a yes removes the plant and deletes its folder; nothing when the plant is not on the
    // desktop, either now or when the answer comes, or while it is held.
    void deletePlant(int64_t id);
    // Whether the plant may leave the desktop now; a held plant is refused with a beep and a log line.
    bool mayTakeAway(const Plant& plant) const;
    // Shows the confirmation of a deletion with the plant's shown name, its day as the user counts it
    // and whether its pot goes too; runs `action` only on a yes.
    void askDelete(const std::string& name, int64_t day, bool withPot, std::function<void()> action);

private:
    Services services_;
    Lifetime lifetime_;
};

}  // namespace verdany
