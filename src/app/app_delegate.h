#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "app/log_export.h"
#include "app/menu_state.h"
#include "app/performance_reporter.h"
#include "app/plant_saver.h"
#include "app/room_seams.h"
#include "app/save_warning.h"
#include "app/status_menu.h"
#include "app/updates.h"
#include "desktop/desk.h"
#include "desktop/desktop_light.h"
#include "desktop/desktop_screen.h"
#include "desktop/empty_pot_windows.h"
#include "desktop/flower_ground.h"
#include "desktop/frame_timer.h"
#include "desktop/garden_hooks.h"
#include "desktop/lati.h"
#include "desktop/leaf_fall.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant_care.h"
#include "desktop/plant_loader.h"
#include "desktop/plant_removal.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/scene_updater.h"
#include "diagnostics/debug_panel.h"
#include "garden/gardening_mode.h"
#include "gifts/gift_fly_away.h"
#include "gifts/gift_panel.h"
#include "gifts/verdany_gifts.h"
#include "guide/guide.h"
#include "palette/aside_plants.h"
#include "panels/app_panels.h"
#include "panels/confirm_tip.h"
#include "panels/info_tip.h"
#include "panels/panel_stage.h"
#include "platform/gpu_probe.h"
#include "platform/instance_channel.h"
#include "platform/instance_lock.h"
#include "platform/relaunch.h"
#include "platform/screen_wait.h"
#include "platform/screen_watch.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "render/thumbnails.h"
#include "store/plant_store.h"
#include "timelapse-panel/time_lapse_panel.h"

namespace verdany {

// The application delegate: it owns the application's objects, wires their change signals to their
// effects in one place (`wire`), and runs the launch and the quit. One instance lives for the whole
// process, on the main thread. Tests and the development tools reach the objects it owns through
// `AppDelegateAccess` (app/app_delegate_access.h).
class AppDelegate : public QObject {
public:
    // Where the launch's outward effects go. `standard` shows a modal alert, ends the event loop, makes
    // an OpenGL context and hands a start over to the copy that runs; tests put their own in.
    struct Effects {
        // Seconds since the reference date.
        std::function<double()> clock;
        std::function<void(const std::string& message, const std::string& informative)> showAlert;
        std::function<void()> terminate;
        std::function<GpuProbe()> probeGpu;
        // Hands a start's request to the copy listening at `socket`; an empty text when it arrived.
        std::function<std::string(const std::filesystem::path& socket, const StartRequest& request)>
            forwardStart;

        static Effects standard();
    };

    // Makes the store's folder, the work queue and the desktop's objects from `settings`, which the
    // application made and which outlive the delegate.
    explicit AppDelegate(Settings& settings, Effects effects = Effects::standard());
    ~AppDelegate() override;

    // The launch, run by the event loop once it has started; run again when a screen appears after
    // the launch had to wait for one.
    void applicationDidFinishLaunching();
    // A screen change while the launch waits: with a screen present the launch starts again.
    void screenAppeared();
    // The quit: when the plants were loaded, saves them and waits for the work queue, then the
    // history queue; the settings are written last.
    void applicationWillTerminate();

    // The links the program was started with; the launch opens them once it has finished.
    void setLaunchLinks(std::vector<std::string> links) { launchLinks_ = std::move(links); }
    // What the display session allows, logged after the start line.
    void setSessionNotes(std::vector<std::string> notes) { sessionNotes_ = std::move(notes); }

    // Whether the launch found an empty store, and whether it has loaded the plants.
    bool firstRun() const { return firstRun_; }
    bool plantsLoaded() const { return plantsLoaded_; }

    // Stores `language` and quits, asking for this program to be started again once this copy has
    // ended (`relaunchWanted`), so that it comes back in that language.
    void relaunch(AppLanguage language);
    // The new copy to start once this one has quit and let go of the store; none unless asked.
    const std::optional<Relaunch>& relaunchWanted() const { return relaunch_; }
    // Erases all of the application's data, once the work and history queues have drained, and quits;
    // when the store is not plainly the application's own it deletes nothing and quits all the same.
    void deleteAllData();

    // Shows the developer's debug panel, made on first use at the top left of the plants' screen; while
    // the garden is open it stands over the garden.
    void showPanel();
    // The debug panel once made; none before.
    DebugPanel* panel() const { return panel_.get(); }

private:
    friend struct AppDelegateAccess;

    double now() const { return effects_.clock(); }
    // A repeating timer on the main loop whose body runs every `interval` seconds, allowed to drift
    // by `tolerance`. It lives as long as the delegate.
    void repeatTimer(double interval, double tolerance, std::function<void()> body);

    // The stages of the launch, in order.
    bool waitForScreen();
    void logStartLine();
    bool requireGpu();
    void watchScreen();
    bool takeLock();
    bool handOverToRunningCopy();
    void listenForCopies(const std::filesystem::path& lockFile);
    void removeStaleTemporaries();
    // An installed program takes over an opening-at-login entry that a build tree's copy wrote.
    void renewLoginItem();
    void loadPlants();
    void firstScenes();
    void createStatusItem();
    void startTimers();
    void startFalls();

    // Every change signal of the objects below joined to its effects; the menu and the rest join these
    // as they are built.
    void wire();
    // Shows the plants, gardening mode and a ready update in the tray icon and the menu.
    void rebuildMenu();
    void runMenuCommand(MenuCommand command);
    // A click on the tray icon opens or closes gardening mode.
    void statusClicked();
    // Another start of the program handed its request over.
    void receiveStart(const StartRequest& request);
    // Opens links given to the application, in their order: a gift link goes to the gift client, any
    // other link is ignored.
    void openLinks(const std::vector<std::string>& links);
    void refreshGarden();
    // Lays out the garden's plants anew when it is open, else stacks the plant windows in plant order.
    void restack();
    // The guide opened at a section, from a hover tip's link.
    void openGuide(const std::string& section);
    // Starts the first-run guide, unless one runs already.
    void startGuide();
    // What the support summary tells of the application now.
    SupportFacts supportFacts() const;
    // The floating palette of a garden that is opening.
    std::unique_ptr<PaletteHooks> makePalette(Garden& garden);
    // The time-lapse panel for a desktop plant, once the plant's state and history written before are on
    // disk, or for a plant set aside.
    void openTimeLapse(int64_t plant);
    void openTimeLapse(const PlantState& plant);
    // Runs `then` on the main thread once every state and history write queued before is on disk; the
    // time-lapse reads the plant's folder.
    void afterPlantWrites(std::function<void()> then);
    // The film's view of a desktop plant; its folder is complete within `afterPlantWrites`.
    TimeLapsePlant timeLapsePlant(const Plant& plant);
    // The share menu of a plant card under its share button: a picture of the plant or its time-lapse.
    void shareMenu(int64_t plant, QWidget* anchor);
    void shareMenu(const PlantState& plant, QWidget* anchor);
    // Shows a file the application wrote in the file manager, gardening mode left first.
    void revealFile(const std::filesystem::path& file);
    void shareFiles(std::vector<std::filesystem::path> files, QWidget* anchor);
    // The data-history export of the time-lapse panel: the plant folder copied after the state and
    // history writes queued before, the document built off the queues, the file shown or the failure told.
    void exportHistory(const std::filesystem::path& folder, FrameTimes times,
                       const std::filesystem::path& destination);
    void logLoadSummary();
    // The open garden's shelf of plants set aside shows the store anew.
    void reloadAsideShelf();
    std::unique_ptr<DebugPanel> makePanel();
    // The debug panel shows the values of its owners now; nothing while it is hidden.
    void refreshPanel();
    // While the garden is open the debug panel stands over its window, else by itself.
    void placePanelLevel();
    // The reset's reopening: the panel replaced by a new one at `frame`.
    void reopenPanel(QRect frame);

    Settings& settings_;
    Effects effects_;
    std::vector<std::string> launchLinks_;
    std::vector<std::string> sessionNotes_;
    bool firstRun_ = false;
    bool plantsLoaded_ = false;
    std::optional<Relaunch> relaunch_;

    // The application's objects, in the order they are made; each owns its state and announces changes.
    const PlantStore store_;
    // Where every floating panel stands, over the garden's window while it is open.
    PanelStage stage_;
    // The one yes/no question, made before and gone after everything that asks it.
    ConfirmTip confirm_{&stage_};
    // The hover help of every icon and gauge.
    InfoTip tips_;
    // The work queue: growth cycles, light passes, renderers and scenes, plant states and the index.
    SerialQueue work_{"verdany.modello"};
    PendingJobs jobs_;
    Desk desk_;
    DesktopScreen screen_;
    GardenSlot garden_;
    PlantWindows windows_;
    SceneUpdater scenes_;
    PlantTime time_;
    DesktopLight light_;
    FrameTimer frames_;
    FlowerGround flowers_;
    LeafFall leaves_;
    Lati turning_;
    EmptyPotWindows emptyPots_;
    PlantSaver saver_;
    PlantLoader loader_;
    GardeningMode gardening_;
    PlantRemoval removal_;
    PlantCare care_;
    // The plants set aside and the naming rule they share with the desktop's.
    AsidePlants aside_;
    // The pictures of the shelves' pots and sprouts.
    Thumbnails thumbnails_;
    RoomSeams rooms_{&stage_};
    // The one utility panel: about, settings, credits, gift and guide.
    AppPanels panels_;
    // The settings panel's support export.
    LogExport logExport_;
    // The gift client, the fly-away of a plant it gave and the gift panel's form.
    VerdanyGifts gifts_;
    GiftFlyAway flyAway_;
    GiftPanel giftPanel_;
    // The bubble that says when the plants cannot be saved.
    SaveWarning saveWarning_{&stage_};
    Updates updates_;
    // The one time-lapse panel, made once and shown again for every plant.
    TimeLapsePanel timeLapse_;
    StatusMenu statusMenu_;
    PerformanceReporter reporter_;
    // The first-run guide while it runs; none otherwise. A guide that ended waits among the retired ones
    // until the main loop comes back, as it ends from within its own bubble or timer.
    std::unique_ptr<Guide> guide_;
    std::vector<std::unique_ptr<Guide>> retiredGuides_;
    // The developer's debug panel, made when it is first shown and kept when it closes.
    std::unique_ptr<DebugPanel> panel_;

    // Reads the desktop icons as soon as their light is turned on.
    Settings::Listening iconLightHeard_;
    std::unique_ptr<ScreenWatch> screenWatch_;
    ScreenWait screenWait_;
    InstanceLock lock_;
    InstanceChannel channel_;
};

}  // namespace verdany
