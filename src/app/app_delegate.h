#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "app/plant_loader.h"
#include "app/plant_saver.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/frame_timer.h"
#include "desktop/garden_hooks.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/scene_updater.h"
#include "platform/gpu_probe.h"
#include "platform/instance_lock.h"
#include "platform/screen_wait.h"
#include "platform/screen_watch.h"
#include "platform/serial_queue.h"
#include "store/plant_store.h"

class QMenu;

namespace verdany {

class TrayIcon;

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

    // The application's objects, in the order they are made; each owns its state and announces changes.
    const PlantStore store;
    // The work queue: growth cycles, light passes, renderers and scenes, plant states and the index.
    SerialQueue work{"verdany.modello"};
    PendingJobs jobs;
    Desk desk;
    DesktopScreen screen;
    GardenSlot garden;
    PlantWindows windows;
    SceneUpdater scenes;
    PlantTime time;
    FrameTimer frames;
    PlantSaver saver;
    PlantLoader loader;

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
    void removeStaleTemporaries();
    void loadPlants();
    void firstScenes();
    void createStatusItem();
    void startTimers();

    // What the wiring calls on changes; the menu and the rest join these as they are built.
    void wire();
    void rebuildMenu();
    void refreshGarden();
    void logLoadSummary();
    // The performance report of the 30-second timer.
    void report(bool quiet);
    // A change of the screens' sizes or arrangement.
    void screenChanged();
    void readIcons();

    std::unique_ptr<TrayIcon> statusItem_;
    std::unique_ptr<QMenu> statusMenu_;
    std::unique_ptr<ScreenWatch> screenWatch_;
    ScreenWait screenWait_;
    InstanceLock lock_;
};

}  // namespace verdany
