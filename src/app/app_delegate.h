#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "app/empty_pot.h"
#include "app/garden.h"
#include "app/passage.h"
#include "app/pending_jobs.h"
#include "app/speed.h"
#include "core/point.h"
#include "core/species.h"
#include "platform/gpu_probe.h"
#include "platform/instance_lock.h"
#include "platform/screen_wait.h"
#include "platform/screen_watch.h"
#include "platform/serial_queue.h"
#include "pots/pot_kind.h"
#include "render/scene_data.h"
#include "store/plant_index.h"
#include "store/plant_state.h"
#include "store/plant_store.h"

class QMenu;
class QScreen;
class QTimer;

namespace verdany {

class GrowthModel;
class Plant;
class Plant3DMesh;
class PlantHistory;
class TrayIcon;
class TreeRenderer;
struct DrawState;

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

    // The plant in `plants` whose number is `selectedID`, else the first plant; none without plants.
    std::shared_ptr<Plant> selected() const;
    // The first plant in `plants` with this number.
    std::shared_ptr<Plant> plant(int64_t id) const;

    // ---- Loading and saving plants ----

    // The launch load: the index and every plant state from the store, numbering mended, the desktop's
    // plants loaded in order, the selection and the empty pots; an empty desktop outside a first run
    // gets a new plant.
    void loadPlants();
    // The plant of a stored state from the newest readable state of its history, moved to `at` when
    // given; none, with a log line, when its id names no folder, nothing reads, the record is of a newer
    // format or no renderer can be made. The plant is not added to `plants`.
    std::shared_ptr<Plant> loadPlant(const PlantState& state, std::optional<Point> at);
    // The plant object around a model: its renderer and its light field over the whole screen.
    std::shared_ptr<Plant> makePlant(int64_t id, const std::string& uid, double created,
                                     std::shared_ptr<PlantHistory> history, GrowthModel model);
    // A new plant with a new store id and folder, the next number and `pot`; none, with the new folder
    // deleted, when `makePlant` fails. It is not added to `plants` and has no history yet.
    std::shared_ptr<Plant> newPlant(GrowthModel model, const PotKind& pot);
    // A new plant of `species` in `pot` at `base` (clamped to the screen's margins), appended to the
    // plants and selected; its first history record is written and the index saved. `severity` none
    // takes the selected plant's.
    std::shared_ptr<Plant> addPlant(const Species& species, Point base, const PotKind& pot,
                                    std::optional<double> severity);
    // The index and the state of a plant as the desktop stands now.
    PlantIndex indexNow() const;
    PlantState stateNow(const Plant& plant) const;
    // The bytes that tell whether the index and the states changed since the last write; none when
    // either cannot be encoded.
    static std::optional<std::string> filesKey(const PlantIndex& index,
                                               const std::vector<PlantState>& states);
    // Records the changed plants (all of them without `onlyChanged`) in their histories and writes the
    // index and the states when they changed (always without `onlyChanged`), off the main thread.
    void save(bool onlyChanged);
    // Writes the index and every state on the work queue, without history records.
    void saveIndex();

    // ---- Operations of other parts of the shell that the launch, the timers and the quit call ----
    void report(bool quiet);
    void readIcons();
    // A change of the screens' sizes or arrangement.
    void screenChanged();
    void rebuildMenu();
    // The plants' shared light and room, on the work queue before each growth step.
    void shareLight(const std::vector<std::shared_ptr<Plant>>& plants, Size screen, double top);

    // ---- Plant time ----

    // The effective speed: the chosen one, natural speed running three times faster during the fast start.
    Speed speed() const;
    // Chooses speed `index` (stopping a running turbo) and moves every plant's clock to the new pace.
    void setSpeed(int64_t index);
    // Twenty cycles of 3 s, once every 86400 s of wall-clock time.
    void startTurbo();
    // Starts the next growth cycle of all plants when it is due.
    void startCycleIfPlaying(bool force);
    // Developer step of n cycles at once, shown as one morph.
    void advance(int64_t n);
    // Holds plant time (a cutting tool in use) or releases it.
    void holdTime(bool on);
    // Stores the screen-on seconds left in the running cycle ("cicloResiduo").
    void saveCycleRemaining();
    // Holds the next cycle back for the stored remaining seconds; at launch, after loading.
    void resumeCycle();
    // Records a screen or screen-saver change; an absent value is unchanged.
    void setScreen(std::optional<bool> asleep, std::optional<bool> saver);
    // n growth steps of every plant, on the work queue, installed on the main thread with `passage`.
    void runCycles(int64_t n, Passage passage);

    // ---- Scene update ----

    using Remap = std::function<std::shared_ptr<const DrawState>(const std::shared_ptr<const DrawState>&)>;
    // The one-plant edit: `change` runs on the work queue and may return a completion that runs on the
    // main thread after the new scene is installed. Returns at once.
    void modifyThen(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                    std::optional<Passage> passage, bool newRenderer, bool resize, Remap remap,
                    std::function<std::function<void()>()> change);
    void modify(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                std::optional<Passage> passage, bool newRenderer, bool resize, Remap remap,
                std::function<void()> change);
    // The quiet edit: the model and the card information only; no scene, no pending job, no clock change.
    void modifyQuiet(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                     std::function<void()> change);
    // The debug panel's root test: the pot filled to `fraction` of its kind's capacity.
    static std::function<void()> setPotFill(const std::shared_ptr<Plant>& plant, double fraction);

    // ---- Frame timer and plant windows ----

    // Arms the one-shot frame timer for the next visible change (none while the screen is off).
    void scheduleFrame();
    // The time at which the frame timer wakes when planned at `now`.
    double frameWake(double now) const;
    // The frame timer's body.
    void tick();
    // The frames a plant's passage is drawn in.
    double frameBudget(const Plant& plant) const;
    double pixelScale() const;
    // Whether the plant is drawn by its 3D renderer.
    bool active3D(const Plant& plant) const;
    void install(Plant& plant, SceneData scene);
    void setMesh3(Plant& plant, std::shared_ptr<const Plant3DMesh> mesh, bool newRenderer);
    // Returns freed heap memory to the system, on the work queue after the jobs queued there.
    void releaseFreedMemory();
    void drawFrame(Plant& plant);
    void layoutLayers(Plant& plant);
    // Makes the plant window cover `need`; whether the window changed.
    bool growWindow(Plant& plant, const Rect& need);
    void orderWindows();
    void redrawAll();
    void setRender(std::optional<bool> wood, std::optional<bool> leaves);
    void setSlowSteps(double steps);
    void reorder(Plant& plant, int64_t by);

    // Stored state, main thread only.
    std::unique_ptr<TrayIcon> statusItem;
    QScreen* screen = nullptr;
    Size screenSize;
    double topBar = 0;
    std::optional<int64_t> selectedID;
    std::vector<std::shared_ptr<Plant>> plants;  // back to front
    int64_t nextID = 1;
    std::vector<EmptyPot> emptyPots;
    int64_t nextPotID = 1;
    int64_t speedIndex = 1;
    bool firstRun = false;
    int64_t lastRunning = 1;
    bool retina = true;
    double maxFps = 0;
    double slowPerCycle = 12;
    // Scene jobs in flight; no growth cycle starts while it is above 0.
    int64_t pending() const { return jobs_.count(); }
    double cycleHoldUntil = 0;
    bool screenAsleep = false;
    bool screenSaverOn = false;
    std::optional<double> screenOffSince;
    QTimer* frameTimer = nullptr;  // the armed one-shot frame timer, none while unarmed
    double sceneMs = 0;
    std::string iconStatus = "Icone non lette (le piante non le vedono)";
    bool readingIcons = false;
    std::optional<std::string> lastSavedFiles;
    double lastReportTime = 0;
    bool lastReportWritten = false;
    bool timeHeld = false;
    int64_t nextPieceID = 1;
    bool hideWood = false;
    bool hideLeaves = false;
    bool use3D = true;
    const PlantStore store;
    bool plantsLoaded = false;
    std::unique_ptr<Garden> garden;  // while gardening mode is on
    std::vector<std::shared_ptr<GardenAction>> undoStack;
    // Set when the quit begins: no cycle starts and no frame is planned from then on.
    bool quitting = false;

    // Seconds since the reference date; tests put their own clock in.
    std::function<double()> clock;
    double now() const { return clock(); }

    // Where the launch's outward effects go; the defaults show a modal alert, end the event loop and
    // make an OpenGL context. Tests put their own in.
    std::function<void(const std::string& message, const std::string& informative)> showAlert;
    std::function<void()> terminate;
    std::function<GpuProbe()> probeGpu;
    // Makes the flat renderer of a plant into `renderer`; false when none can be made (no OpenGL, or
    // the shader program does not build). Tests put their own in.
    std::function<bool(const GrowthModel& model, std::shared_ptr<TreeRenderer>& renderer)> makeRenderer;

    // The work queue: growth cycles, light passes, renderers and scenes, plant states and the index.
    SerialQueue work{"verdany.modello"};

    // The jobs in flight, counted once each.
    PendingJobs& jobs() { return jobs_; }

private:
    void mirrorDrawingSwitches();
    void setGrowthTunables();
    bool takeLock();
    void logLoadSummary();
    void createStatusItem();
    void startTimers();
    void watchScreen();
    void startLeafTimer();
    void resumeFromScreen();
    void drawPotLayer(Plant& plant);
    // Points of a plant's size and light cells per point of the scale in which plants were made.
    double plantScale() const;

    PendingJobs jobs_;
    QTimer* frameTimerObject_ = nullptr;
    std::unique_ptr<ScreenWatch> screenWatch_;
    ScreenWait screenWait_;
    InstanceLock lock_;
    std::unique_ptr<QMenu> statusMenu_;
};

}  // namespace verdany
