#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "core/point.h"
#include "platform/gpu_probe.h"
#include "platform/instance_lock.h"
#include "platform/screen_wait.h"
#include "platform/serial_queue.h"

class QMenu;
class QScreen;
class QTimer;

namespace verdany {

class TrayIcon;

// The application delegate: owner of the desktop's state and of the launch and the quit. One instance
// lives for the whole process; its fields belong to the main thread, and a job handed to the work
// queue takes copies of what it needs.
class AppDelegate : public QObject {
public:
    // Reads the speed, drawing and frame settings, creates the work queue and the store's folder.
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

    // The store's folder, which holds the lock file: the application's folder among the user's data.
    static std::filesystem::path storeFolderAtLaunch();

    // Operations of other parts of the shell that the launch, the timers and the quit call.
    void loadPlants();
    void save(bool onlyChanged);
    void report(bool quiet);
    void readIcons();

    // Stored state, main thread only.
    std::unique_ptr<TrayIcon> statusItem;
    QScreen* screen = nullptr;
    Size screenSize;
    double topBar = 0;
    std::optional<int64_t> selectedID;
    int64_t nextID = 1;
    int64_t nextPotID = 1;
    int64_t speedIndex = 1;
    bool firstRun = false;
    int64_t lastRunning = 1;
    bool retina = true;
    double maxFps = 0;
    double slowPerCycle = 12;
    int64_t pending = 0;
    double cycleHoldUntil = 0;
    bool screenAsleep = false;
    bool screenSaverOn = false;
    std::optional<double> screenOffSince;
    QTimer* frameTimer = nullptr;
    double sceneMs = 0;
    std::string iconStatus = "Icone non lette (le piante non le vedono)";
    bool readingIcons = false;
    double lastReportTime = 0;
    bool lastReportWritten = false;
    bool timeHeld = false;
    int64_t nextPieceID = 1;
    bool hideWood = false;
    bool hideLeaves = false;
    bool use3D = true;
    const std::filesystem::path storeDir;
    bool plantsLoaded = false;

    // Where the launch's outward effects go; the defaults show a modal alert, end the event loop and
    // make an OpenGL context. Tests put their own in.
    std::function<void(const std::string& message, const std::string& informative)> showAlert;
    std::function<void()> terminate;
    std::function<GpuProbe()> probeGpu;

    // The work queue: growth cycles, light passes, renderers and scenes, plant states and the index.
    SerialQueue work{"verdany.modello"};

private:
    void routeLayerLogs();
    void mirrorDrawingSwitches();
    void setGrowthTunables();
    bool takeLock();
    void logLoadSummary();
    void createStatusItem();
    void startTimers();
    void watchScreen();
    void resumeCycle();
    void startLeafTimer();
    void scheduleFrame();

    ScreenWait screenWait_;
    InstanceLock lock_;
    std::unique_ptr<QMenu> statusMenu_;
};

}  // namespace verdany
