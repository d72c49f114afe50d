#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPoint>

#include "desktop/empty_pot.h"
#include "desktop/shared_light.h"
#include "garden/garden_undo.h"
#include "garden/gardener.h"
#include "garden/hand_policy.h"
#include "garden/palette_hooks.h"
#include "garden/plant_cutter.h"
#include "garden/pot_operations.h"
#include "garden/poured_care.h"
#include "garden/undo_stack.h"
#include "store/plant_state.h"

namespace verdany {

class ConfirmBubble;
class Desk;
class DesktopScreen;
class FlowerGround;
class Garden;
class GardenSlot;
class Lati;
class PanelStage;
class PendingJobs;
class Plant;
class PlantTime;
class PlantWindows;
class SceneUpdater;
class SerialQueue;
class Settings;

// Gardening mode switched on and off: it makes the one `Garden` on entry and ends it on exit, hides
// the desktop windows meanwhile and puts every plant back into its window afterwards, and owns the
// undo stack, which lives only while the mode is on, and the garden's actions: pots, cuts, pours and
// the gardener, whose work may go on after the mode ends. Main thread.
class GardeningMode {
public:
    struct Services {
        Desk& desk;
        const DesktopScreen& screen;
        PlantWindows& windows;
        PlantTime& time;
        SceneUpdater& scenes;
        FlowerGround& flowers;
        GardenSlot& slot;
        const PendingJobs& jobs;
        SerialQueue& work;
        SerialQueue& history;
        Settings& settings;
        std::function<double()> clock;
        std::function<SharedLight::Inputs()> lightInputs;
        // Saves every plant, changed or not.
        std::function<void()> saveAll;
        std::function<void()> saveIndex;
        std::function<void()> rebuildMenu;
        std::function<void()> scheduleFrame;
        std::function<void()> showDebugPanel;
        std::function<bool(QPoint global)> overDebugPanel;
        // Runs once the garden has begun: the developer panel, when it shows, stands over the garden.
        std::function<void()> begun;
        // The empty pots' desktop windows, hidden while the garden draws the pots and shown after it.
        std::function<void()> hideDesktopPots;
        std::function<void()> showDesktopPots;
        // Rebuilds at once every turned plant still waiting for its settle time.
        std::function<void()> settleTurns;
        Lati& turning;
        ConfirmBubble& confirm;
        // A new plant of the species in the pot at the base, put on the desk with its first record.
        std::function<std::shared_ptr<Plant>(const Species&, Point base, const PotKind&)> addPlant;
        // What undo asks of the application: to take a plant off the desktop, to delete its folder
        // once every job queued for it has run, and to set a plant aside again.
        std::function<void(const std::shared_ptr<Plant>&)> removePlant;
        std::function<void(const std::shared_ptr<Plant>&)> deleteFolder;
        std::function<void(const std::shared_ptr<Plant>&)> putAside;
        // The plants set aside, newest first, and bringing one back onto the desktop at a base point,
        // into an empty pot when one is given; true when it is on the desktop.
        std::function<std::vector<PlantState>()> asidePlants;
        std::function<bool(const PlantState&, Point at, std::optional<EmptyPot> into)> takeOut;
        // Makes the garden's floating palette; none leaves the garden without one.
        std::function<std::unique_ptr<PaletteHooks>(Garden&)> makePalette;
        // Runs as the mode ends, before the garden goes: the panels that belong to it (the utility panel,
        // the time-lapse panel) close.
        std::function<void()> closing;
        // Runs one of the gardener's steps on the main thread some seconds from now; none: the main
        // loop's timers.
        std::function<void(double seconds, std::function<void()> job)> later;
        // Where the floating panels stand; while the garden is open they stand over its window. None
        // leaves them standing by themselves.
        PanelStage* stage = nullptr;
        // The thresholds of the garden's hand tools; tests set the hold that turns a solid plant.
        HandPolicy hand = {};
    };
    explicit GardeningMode(Services services);
    ~GardeningMode();
    GardeningMode(const GardeningMode&) = delete;
    GardeningMode& operator=(const GardeningMode&) = delete;

    // Enters gardening mode; nothing when it is on.
    void startEditing();
    // Leaves it, saving every plant; nothing when it is off.
    void endEditing();

    // The open garden; none while the mode is off.
    Garden* garden() const { return garden_.get(); }
    UndoStack& undoStack() { return undoStack_; }
    GardenUndo& undo() { return undo_; }
    PotOperations& pots() { return pots_; }
    PlantCutter& cutter() { return cutter_; }
    Gardener& gardener() { return gardener_; }

private:
    // Pixels per point of cut pieces' pictures: the backing scale, and the garden's zoom up to 2.
    double pieceScale() const;
    // Where a question about a model rectangle stands on the screen: over its middle in the open garden.
    QPoint questionPoint(const Rect& model) const;

    Services services_;
    UndoStack undoStack_;
    PotOperations pots_;
    GardenUndo undo_;
    PlantCutter cutter_;
    PouredCare care_;
    Gardener gardener_;
    std::unique_ptr<Garden> garden_;
};

}  // namespace verdany
