#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QTimer>

#include "desktop/empty_pot.h"
#include "desktop/garden_hooks.h"
#include "desktop/lifetime.h"
#include "garden/cut_target.h"
#include "garden/garden_cutting.h"
#include "garden/hand_policy.h"
#include "garden/holding.h"
#include "garden/palette_hooks.h"
#include "garden/tool.h"
#include "platform/event_monitor.h"
#include "platform/in_app_drag.h"
#include "platform/setting.h"

namespace verdany {

class Desk;
class DesktopScreen;
class GardenPlantLayers;
class GardenView;
class GardenWindow;
class GpuTexture;
class GardenerBubble;
class ConfirmBubble;
class Lati;
class Layer;
class PanelStage;
class Plant;
class PotOperations;
class UndoStack;
class PlantTime;
class PlantWindows;
class Settings;

// The setting of leaf hiding while gardening, kept from one entry into the mode to the next.
inline constexpr Setting<bool> gardenHideLeaves{"gardenHideLeaves", false};

// The gardening-mode controller, alive only while the mode is on. It owns the full-screen garden
// window with its view and one set of garden layers per plant and empty pot, draws every plant into the
// garden at the view's zoom and pan, and answers what desktop life asks of an open garden. Main thread.
class Garden : public GardenHooks {
public:
    struct Services {
        Desk& desk;
        const DesktopScreen& screen;
        PlantWindows& windows;
        PlantTime& time;
        // Where the hidden leaves are kept from one entry into the mode to the next.
        Settings& settings;
        std::function<double()> clock;
        // Leaves gardening mode (Escape with nothing carried).
        std::function<void()> endEditing;
        // Reverts the last garden action.
        std::function<void()> undo;
        // Opens the developer panel, and whether it covers a point of the screen (Qt's global pixels),
        // where the pointer is over a panel rather than the garden.
        std::function<void()> showDebugPanel;
        std::function<bool(QPoint global)> overDebugPanel;
        // Empties the undo stack after a growth cycle.
        std::function<void()> clearUndo;
        // Drops what the undo stack holds of a plant that left the desktop.
        std::function<void(int64_t plant)> forgetPlant;
        // What the hand tools change and ask through: the pot and move operations, the undo stack
        // (whose last entries a carry groups), the turning of solid plants and the yes/no bubble.
        PotOperations& pots;
        UndoStack& stack;
        Lati& turning;
        ConfirmBubble& confirm;
        // Cuts a plant where the scissors found it, and every plant the saw line crossed.
        std::function<void(const std::shared_ptr<Plant>&, const std::vector<CutTarget>&)> cut;
        std::function<void(const std::vector<PlantTargets>&)> saw;
        // Hands what a press of a care tool poured onto a plant to its growth model.
        std::function<void(const std::shared_ptr<Plant>&, bool water, double amount)> poured;
        // The plants set aside, newest first; brings one back onto the desktop with its base at a point,
        // into an empty pot when one is given (true when it is on the desktop); sets a plant aside.
        std::function<std::vector<PlantState>()> asidePlants;
        std::function<bool(const PlantState&, Point at, std::optional<EmptyPot> into)> takeOut;
        std::function<void(const std::shared_ptr<Plant>&)> putAside;
        // Makes the floating palette when gardening starts; without it the garden has none.
        std::function<std::unique_ptr<PaletteHooks>(Garden&)> makePalette;
        // Asks whether to call the gardener for a dead plant; whether the gardener works on a plant.
        std::function<void(int64_t plant)> callGardener;
        std::function<bool(int64_t plant)> gardenerBusy;
        // Where the floating panels stand: over the garden's window while it shows.
        PanelStage* stage = nullptr;
        // The thresholds of the hand tools, among them how long a press holds still before it turns a
        // solid plant.
        HandPolicy hand = {};
    };

    explicit Garden(Services services);
    ~Garden() override;
    Garden(const Garden&) = delete;
    Garden& operator=(const Garden&) = delete;

    // The second half of entering the mode: the plants' garden layers, the window shown and the tool.
    void begin();
    // The first half of leaving it: the window hidden, the layers dropped, other windows shown again.
    void end();

    // GardenHooks.
    void draw(Plant& plant) override;
    void layout(Plant& plant, bool transaction) override;
    void layoutAll() override;
    void refresh() override;
    void refreshPalette() override;
    void clearUndo() override;
    bool hideLeaves() const override { return hideLeaves_; }
    double zoom() const override;

    // Places an empty pot's garden layer; gives it one first when it has none.
    void layout(const EmptyPot& pot);
    void add(const EmptyPot& pot);
    // The plant left the desktop: its garden layers go, and so do its undo entries.
    void remove(Plant& plant) override;
    // The plant's pot picture in the garden, after its pot was lifted, put back or turned.
    void refreshPot(const Plant& plant);
    // The view zoomed or panned: every plant laid out again. After a pan what a plant's picture still
    // shows moves with it and only what the pan uncovered is drawn; while the zoom changes the
    // pictures are stretched with it, and drawn anew once it has stayed unchanged a moment.
    void viewChanged();
    // Whether the zoom changed and the plants are not yet drawn at it.
    bool zoomSettling() const { return zoomSettle_.isActive(); }

    void select(Tool tool);
    // Puts a thing from a shelf into the user's hand, placed with the next click in the garden.
    void startPlacing(Holding holding);
    void showTimeStopped(bool on);
    void setUndoEnabled(bool on);
    void setHideLeaves(bool on);
    // Lifts the garden window over an open shelf while something is dragged, and lowers it again.
    void raiseOverPanels(bool raise);
    // The pointer moved anywhere in the application: the view's cursor and pour follow it.
    void updatePointer();
    // A left press or release in the garden window, at a point of the screen (Qt's global coordinates): a
    // click on the garden closes an open shelf or speed picker, and so does a press on the palette away
    // from the buttons that toggle them; a press and release 4 points or more apart on the garden does
    // not.
    void closeShelfOnClick(QEvent::Type type, QPoint global);
    // Whether the undo button is enabled.
    bool undoEnabled() const { return undoEnabled_; }

    GardenWindow& window() { return *window_; }
    // Drags from the palette's shelves into the garden view, which stay inside the application.
    InAppDrag& drags() { return drags_; }
    // The palette while the mode is on; none when the garden was made without one.
    PaletteHooks* palette() const { return palette_.get(); }
    GardenView& view();
    // The bubble that offers the gardener while the pointer rests over a dead plant.
    GardenerBubble& gardenerBubble() { return *gardenerBubble_; }
    Desk& desk() const { return services_.desk; }
    const Services& services() const { return services_; }
    // A plant's garden layers; none before it has any.
    GardenPlantLayers* layers(const Plant& plant) const;
    // An empty pot's garden layer, by its id.
    const std::shared_ptr<Layer>* potLayer(int64_t id) const;
    // Milliseconds the last `draw` of a plant took, and the mean over every draw since the mode began.
    double lastDrawMs() const { return lastDrawMs_; }
    double meanDrawMs() const { return draws_ ? drawMsTotal_ / static_cast<double>(draws_) : 0; }
    int64_t draws() const { return draws_; }

private:
    void hideOtherAppsWhenActive();
    void hideStep(const char* reason);
    void restack();
    double pixelScale() const;
    void updatePot(const Plant& plant, GardenPlantLayers& layers);
    // The plant's part under `view` (model points) drawn at `pxPerPt` into `target` and read back, with
    // the progress it was drawn at; none without the GPU or a renderer of the plant.
    std::optional<std::pair<QImage, double>> drawPart(Plant& plant, const Rect& view, double pxPerPt,
                                                      std::shared_ptr<GpuTexture>& target);
    // After a pan at the same zoom: the plant's picture moved with the pan and only what it uncovered
    // drawn; false when what the picture shows cannot be kept and the plant is to be drawn whole.
    bool drawUncovered(Plant& plant);
    void countDraw(std::chrono::steady_clock::time_point start);
    void zoomSettled();
    // Whether a point of the screen lies on the garden view rather than on a panel floating over it.
    bool onGarden(QPoint global) const;

    Services services_;
    InAppDrag drags_;
    std::unique_ptr<GardenWindow> window_;
    std::unique_ptr<PaletteHooks> palette_;
    std::unique_ptr<GardenerBubble> gardenerBubble_;
    // Hears every left press and release of the garden window before its widgets do.
    std::unique_ptr<EventMonitor> clickMonitor_;
    // Hears every move of the pointer over the garden window, so the view knows when it is over a panel.
    std::unique_ptr<EventMonitor> pointerMonitor_;
    // Where a press on the garden began while a shelf or the speed picker was open.
    std::optional<QPoint> clickStart_;
    std::map<const Plant*, std::unique_ptr<GardenPlantLayers>> plantLayers_;
    std::map<int64_t, std::shared_ptr<Layer>> potLayers_;
    bool hideLeaves_ = false;
    bool undoEnabled_ = false;
    bool othersHidden_ = false;
    bool hideDone_ = false;
    std::vector<uint32_t> appsToRestore_;
    // The zoom the view had at its last change, and the wait for it to settle.
    double viewZoom_ = 1;
    QTimer zoomSettle_;
    double lastDrawMs_ = 0;
    double drawMsTotal_ = 0;
    int64_t draws_ = 0;
    Lifetime lifetime_;
};

}  // namespace verdany
