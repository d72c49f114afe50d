/*
 * Opens and closes the garden and ties its helpers together. The helpers for pots, undo, cutting,
 * care and the gardener live as long as this object, while garden_ exists just between
 * startEditing and endEditing, and being non-null is what marks the mode as on. The garden reaches
 * the helpers through callbacks, and they reach it back through lambdas that test garden_ at the
 * call. The undo stack is shared among them and emptied at both ends of a session. Opening hides
 * the desktop's windows and closing brings them back.
 */
#include "garden/gardening_mode.h"

#include <algorithm>

#include <QCursor>

#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/flower_ground.h"
#include "desktop/garden_hooks.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "garden/garden.h"
#include "garden/garden_view.h"
#include "garden/gardener_bubble.h"
#include "platform/main_thread.h"

namespace verdany {

// Wires the helpers to the shared services and to one another: undo_ takes pots_, and gardener_
// takes cutter_, whose piece ids and drawing options it uses. When no `later` service is given,
// the gardener's steps are timed with onMainThreadAfter.
GardeningMode::GardeningMode(Services services)
    : services_(std::move(services)),
      pots_({.desk = services_.desk,
             .screen = services_.screen,
             .scenes = services_.scenes,
             .jobs = services_.jobs,
             .stack = undoStack_,
             .clock = services_.clock,
             .lightInputs = services_.lightInputs,
             .saveIndex = services_.saveIndex,
             .addPlant = services_.addPlant}),
      undo_({.desk = services_.desk,
             .screen = services_.screen,
             .scenes = services_.scenes,
             .jobs = services_.jobs,
             .work = services_.work,
             .history = services_.history,
             .stack = undoStack_,
             .pots = pots_,
             .clock = services_.clock,
             .saveIndex = services_.saveIndex,
             .withdrawPieces =
                 [this](const std::vector<int64_t>& pieces) {
                     // Tested at the call and not at construction, since there is no garden yet
                     // when these lambdas are made and a new one comes with each session.
                     if (garden_) garden_->view().withdrawPieces(pieces);
                 },
             .removePlant = services_.removePlant,
             .deleteFolder = services_.deleteFolder,
             .putAside = services_.putAside}),
      cutter_({.scenes = services_.scenes,
               .jobs = services_.jobs,
               .work = services_.work,
               .stack = undoStack_,
               .clock = services_.clock,
               .pieceScale = [this] { return pieceScale(); },
               .drawnSolid = [this](const Plant& plant) { return services_.windows.active3D(plant); },
               .drop =
                   [this](const FallingPieceData& piece) {
                       if (garden_) garden_->view().drop(piece);
                   }}),
      care_(services_.scenes),
      gardener_({.desk = services_.desk,
                 .scenes = services_.scenes,
                 .work = services_.work,
                 .confirm = services_.confirm,
                 .cutter = cutter_,
                 .gardening = [this] { return garden_ != nullptr; },
                 .forgetUndo = [this](int64_t plant) { undoStack_.dropPlant(plant); },
                 .later = services_.later ? services_.later : onMainThreadAfter,
                 .saveAll = services_.saveAll,
                 .near = [this](const Rect& model) { return questionPoint(model); },
                 .ring =
                     [this](Point around, double radius, double duration) {
                         if (garden_) garden_->view().gardenerRing(around, radius, duration);
                     },
                 .drop =
                     [this](const FallingPieceData& piece) {
                         // The gardener's follow-up may arrive after the garden has closed; the
                         // piece is then let go without a trace.
                         if (garden_) garden_->view().drop(piece);
                     },
                 .hideBubble =
                     [this] {
                         if (garden_) garden_->gardenerBubble().hide();
                     }}) {
    // The stack reports whether anything is left to undo, and the button follows. Changes that
    // come without a garden, such as the clearing before it is made, have no button to reach.
    undoStack_.onChanged = [this](bool canUndo) {
        if (garden_) garden_->setUndoEnabled(canUndo);
    };
}

// The pieces are drawn finer as the view is zoomed in, up to twice: a pixel scale of 2 gives 3 at
// zoom 1.5 and stays at 4 from zoom 2 on. Without a garden the zoom counts as 1.
double GardeningMode::pieceScale() const {
    const double zoom = garden_ ? std::min(garden_->view().zoom(), 2.0) : 1.0;
    return services_.windows.pixelScale() * zoom;
}

QPoint GardeningMode::questionPoint(const Rect& model) const {
    if (!garden_) return QCursor::pos();
    const QRectF onScreen = garden_->view().screenRect(model);
    // The middle of the upper edge in Qt's coordinates: a rectangle at x 100, 50 wide, with its
    // top at 300 gives (125, 300).
    return QPointF(onScreen.center().x(), onScreen.top()).toPoint();
}

GardeningMode::~GardeningMode() {
    // The slot holds a plain pointer to the garden, which would dangle once garden_ is destroyed
    // with this object.
    if (garden_) services_.slot.set(nullptr);
}

void GardeningMode::startEditing() {
    // A second start during a session is ignored, so the open garden and its undo entries survive.
    if (garden_) return;
    undoStack_.clear();
    garden_ = std::make_unique<Garden>(Garden::Services{
        .desk = services_.desk,
        .screen = services_.screen,
        .windows = services_.windows,
        .time = services_.time,
        .settings = services_.settings,
        .clock = services_.clock,
        .endEditing = [this] { endEditing(); },
        .undo = [this] { undo_.undoLast(); },
        .showDebugPanel = services_.showDebugPanel,
        .overDebugPanel = services_.overDebugPanel,
        .clearUndo = [this] { undoStack_.clear(); },
        .forgetPlant = [this](int64_t plant) { undoStack_.dropPlant(plant); },
        .pots = pots_,
        .stack = undoStack_,
        .turning = services_.turning,
        .confirm = services_.confirm,
        .cut =
            [this](const std::shared_ptr<Plant>& plant, const std::vector<CutTarget>& targets) {
                // Cuts made by hand are labelled as shears, which keeps them apart from the
                // gardener's, recorded with a tool of their own.
                cutter_.cut(plant, targets, "taglio", CutTool::shears);
            },
        .saw = [this](const std::vector<PlantTargets>& cuts) { cutter_.saw(cuts); },
        .poured = [this](const std::shared_ptr<Plant>& plant, bool water,
                         double amount) { care_.poured(plant, water, amount); },
        .asidePlants = services_.asidePlants,
        .takeOut = services_.takeOut,
        .putAside = services_.putAside,
        .makePalette = services_.makePalette,
        .callGardener = [this](int64_t plant) { gardener_.callGardener(plant); },
        .gardenerBusy = [this](int64_t plant) { return gardener_.busy(plant); },
        .stage = services_.stage,
        .hand = services_.hand});
    // Published before begin, so that whoever asks the slot while the garden starts already finds
    // it.
    services_.slot.set(garden_.get());
    for (const auto& plant : services_.desk.plants()) {
        // A window that a grown one is replacing waits for that one to show, which it does not while
        // the garden is open.
        for (TreeWindow* window : {plant->shown.window.get(), plant->shown.retiring.get()})
            if (window) window->hide();
    }
    // The flowers have a window of their own outside the plants' list, so the loop above does not
    // reach it.
    if (TreeWindow* flowers = services_.flowers.window()) flowers->hide();
    if (services_.hideDesktopPots) services_.hideDesktopPots();
    garden_->begin();
    // Whether time stands still depends on the tool the view starts with; endEditing releases the
    // hold whatever the tool was.
    services_.time.holdTime(stopsTime(garden_->view().tool()));
    // Called without a test, as are saveAll and scheduleFrame at the end, so these services have
    // to be set; begun, closing, settleTurns and the two for the desktop pots may be left empty.
    services_.rebuildMenu();
    if (services_.begun) services_.begun();
    log("giardinaggio: inizio");
}

void GardeningMode::endEditing() {
    if (!garden_) return;
    // Runs first, while the garden and its slot are still in place for whoever has to finish
    // something in it.
    if (services_.closing) services_.closing();
    // Turns under way are settled before the garden ends, so they precede both the new layout and
    // the saving below.
    if (services_.settleTurns) services_.settleTurns();
    garden_->end();
    // Cleared before the garden is destroyed, so the slot does not point at a dead object at any
    // moment.
    services_.slot.set(nullptr);
    garden_.reset();
    // Comes after the reset, so the stack's report finds no garden and touches no button.
    undoStack_.clear();
    services_.time.holdTime(false);
    PlantWindows& windows = services_.windows;
    // Every renderer takes the application's own leaf hiding back and draws into its window again.
    for (const auto& plant : services_.desk.plants()) windows.layoutLayers(*plant);
    windows.setRender(std::nullopt, std::nullopt);
    // The windows hidden at the start are put back in order after their layers have been laid out
    // again and the render setting has been cleared.
    windows.orderWindows();
    if (services_.showDesktopPots) services_.showDesktopPots();
    services_.rebuildMenu();
    log("giardinaggio: fine");
    // Saved once the session is fully closed, so the state written has time released and the turns
    // settled.
    services_.saveAll();
    services_.scheduleFrame();
}

}  // namespace verdany
