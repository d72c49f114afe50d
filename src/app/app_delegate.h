#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCursor>
#include <QObject>

#include "app/menu_state.h"
#include "app/performance_report.h"
#include "app/plant_loader.h"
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
#include "desktop/plant_removal.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/scene_updater.h"
#include "garden/gardening_mode.h"
#include "palette/aside_plants.h"
#include "panels/confirm_tip.h"
#include "panels/info_tip.h"
#include "panels/panel_stage.h"
#include "platform/gpu_probe.h"
#include "platform/instance_channel.h"
#include "platform/instance_lock.h"
#include "platform/screen_wait.h"
#include "platform/screen_watch.h"
#include "platform/serial_queue.h"
#include "render/thumbnails.h"
#include "store/plant_store.h"

namespace verdany {

// The application delegate: it owns the application's objects, wires their change signals to their
// effects in one place, and runs the launch and the quit. One instance lives for the whole process, on
// the main thread.
class AppDelegate : public QObject {
public:
    // Makes the store's folder, the work queue and the desktop's objects from the settings.
    AppDelegate();
    ~AppDelegate() override;

    // The launch, run by the event loop once it has started; run again when a screen appears after
    // the launch had to wait for one.
    void applicationDidFinishLaunching();
    // A screen change while the launch waits: with a screen present the launch starts again.
    void screenAppeared();
    // The quit: when the plants were loaded, saves them and waits for the work queue, then the
    // history queue. Runs when the event loop is about to end.
    void applicationWillTerminate();

    // A repeating timer on the main loop whose body runs every `interval` seconds, allowed to drift
    // by `tolerance`. It lives as long as the delegate.
    void repeatTimer(double interval, double tolerance, std::function<void()> body);

    // Seconds since the reference date; tests put their own clock in.
    std::function<double()> clock;
    double now() const { return clock(); }

    // Where the launch's outward effects go; the defaults show a modal alert, end the event loop and
    // make an OpenGL context. Tests put their own in.
    std::function<void(const std::string& message, const std::string& informative)> showAlert;
    std::function<void()> terminate;
    std::function<GpuProbe()> probeGpu;
    // Hands a start's request to the copy listening at `socket`; an empty text when it arrived.
    std::function<std::string(const std::filesystem::path& socket, const StartRequest& request)> forwardStart;

    // The links the program was started with; the launch opens them once it has finished.
    std::vector<std::string> launchLinks;
    // Opens links given to the application, in their order: a gift link goes to the gift client, any
    // other link is ignored.
    void openLinks(const std::vector<std::string>& links);

    // The performance report of the 30-second timer: frames, GPU time and memory since the last one.
    void report(bool quiet);
    // The cap on frames per second, 0 for the standard cap; stored, logged, and the next frame planned
    // again.
    void setFps(double fps);
    // Draws the plant windows at the screen's pixel density, or at one pixel per point; stored.
    void setRetina(bool on);

    // The application's objects, in the order they are made; each owns its state and announces changes.
    const PlantStore store;
    // Where every floating panel stands, over the garden's window while it is open.
    PanelStage stage;
    // The one yes/no question, made before and gone after everything that asks it.
    ConfirmTip confirm{&stage};
    // The hover help of every icon and gauge.
    InfoTip tips{{.stage = &stage,
                  .clock = [this] { return now(); },
                  .pointer = [] { return QCursor::pos(); },
                  .helpOn = [] { return Prefs::infoTips.get(); },
                  .openGuide = [this](const std::string& section) { openGuide(section); }}};
    // The work queue: growth cycles, light passes, renderers and scenes, plant states and the index.
    SerialQueue work{"verdany.modello"};
    PendingJobs jobs;
    Desk desk;
    DesktopScreen screen;
    GardenSlot garden;
    PlantWindows windows;
    SceneUpdater scenes;
    PlantTime time;
    DesktopLight light;
    FrameTimer frames;
    FlowerGround flowers;
    LeafFall leaves;
    Lati turning;
    EmptyPotWindows emptyPots;
    PlantSaver saver;
    PlantLoader loader;
    GardeningMode gardening;
    PlantRemoval removal;
    PlantCare care;
    // The plants set aside and the naming rule they share with the desktop's.
    AsidePlants aside;
    // The pictures of the shelves' pots and sprouts.
    Thumbnails thumbnails;
    RoomSeams rooms{&stage};
    // The bubble that says when the plants cannot be saved.
    SaveWarning saveWarning{&stage};
    Updates updates;
    StatusMenu statusMenu;

    bool firstRun = false;
    bool plantsLoaded = false;

private:
    // The stages of the launch, in order.
    bool waitForScreen();
    void logStartLine();
    bool requireGpu();
    void watchScreen();
    void setGrowthTunables();
    bool takeLock();
    bool handOverToRunningCopy();
    void listenForCopies(const std::filesystem::path& lockFile);
    void removeStaleTemporaries();
    void loadPlants();
    void firstScenes();
    void createStatusItem();
    void startTimers();
    void startFalls();

    // What the wiring calls on changes; the menu and the rest join these as they are built.
    void wire();
    // Shows the plants, gardening mode and a ready update in the tray icon and the menu.
    void rebuildMenu();
    void runMenuCommand(MenuCommand command);
    // A click on the tray icon opens or closes gardening mode.
    void statusClicked();
    // Another start of the program handed its request over.
    void receiveStart(const StartRequest& request);
    void refreshGarden();
    // Lays out the garden's plants anew when it is open, else stacks the plant windows in plant order.
    void restack();
    // The guide opened at a section, from a hover tip's link.
    void openGuide(const std::string& section);
    // The floating palette of a garden that is opening.
    std::unique_ptr<PaletteHooks> makePalette(Garden& garden);
    void logLoadSummary();

    std::unique_ptr<ScreenWatch> screenWatch_;
    ScreenWait screenWait_;
    InstanceLock lock_;
    InstanceChannel channel_;
    ReportClock reportClock_;
};

}  // namespace verdany
