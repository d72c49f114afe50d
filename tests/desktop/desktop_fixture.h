#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/flower_ground.h"
#include "desktop/frame_timer.h"
#include "desktop/garden_hooks.h"
#include "desktop/leaf_fall.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_fixtures.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/scene_updater.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany::test {

// A garden that records what desktop life asks of it; its draw stands for a drawn frame.
struct RecordingGarden : GardenHooks {
    int draws = 0;
    int refreshes = 0;
    int paletteRefreshes = 0;
    int undoClears = 0;
    std::vector<int64_t> removed;
    double zoomValue = 1;

    void draw(Plant& plant) override {
        ++draws;
        test::shownOf(plant).clock.lastProgress = plant.shown.clock.progress(clock());
    }
    void layout(Plant&, bool) override {}
    void layoutAll() override {}
    void refresh() override { ++refreshes; }
    void refreshPalette() override { ++paletteRefreshes; }
    void remove(Plant& plant) override { removed.push_back(plant.id); }
    void clearUndo() override { ++undoClears; }
    bool hideLeaves() const override { return false; }
    double zoom() const override { return zoomValue; }

    std::function<double()> clock;
};

// Desktop life wired as the application wires it, never launched: a clock the test moves, settings of
// its own, a 1440 × 900 screen and plants that have no renderer or window until a scene gives them one.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        settings.set(Prefs::speed, 6);
        screen.set({1440, 900}, 0);
        makeDesktop();
    }

    void TearDown() override {
        settle();
        dropDesktop();
    }

public:
    std::function<double()> clock() {
        return [this] { return t += drift; };
    }

    // The objects of desktop life made afresh over the same desk, as a new launch makes them.
    void makeDesktop() {
        windows = std::make_unique<PlantWindows>(desk, screen, garden, work, settings, clock());
        scenes = std::make_unique<SceneUpdater>(SceneUpdater::Services{.desk = desk,
                                                                       .screen = screen,
                                                                       .windows = *windows,
                                                                       .work = work,
                                                                       .jobs = jobs,
                                                                       .clock = clock()});
        time = std::make_unique<PlantTime>(PlantTime::Services{.desk = desk,
                                                               .screen = screen,
                                                               .windows = *windows,
                                                               .garden = garden,
                                                               .work = work,
                                                               .jobs = jobs,
                                                               .settings = settings,
                                                               .clock = clock(),
                                                               .after = later()});
        frames = std::make_unique<FrameTimer>(desk, *windows, *time, garden, clock());
        flowers = std::make_unique<FlowerGround>(FlowerGround::Services{.desk = desk,
                                                                        .screen = screen,
                                                                        .windows = *windows,
                                                                        .garden = garden,
                                                                        .scenes = *scenes,
                                                                        .after = later(),
                                                                        .seed = 11});
        leaves = std::make_unique<LeafFall>(LeafFall::Services{.desk = desk,
                                                               .windows = *windows,
                                                               .garden = garden,
                                                               .time = *time,
                                                               .flowers = *flowers,
                                                               .work = work,
                                                               .clock = clock(),
                                                               .after = later(),
                                                               .seed = 12});
        time->onClocksChanged = [this] { frames->schedule(); };
        scenes->beforeInstall = [this] { time->installHeldCycle(); };
        scenes->onEdited = [this] { frames->schedule(); };
        scenes->onViewChanged = [this](Plant& plant) { flowers->update(plant, {.initial = false}); };
        time->onViewChanged = [this](Plant& plant) { flowers->update(plant, {.initial = false}); };
        windows->onWindowsOrdered = [this] { flowers->standInFront(); };
    }

    void dropDesktop() {
        work.drain();
        leaves.reset();
        flowers.reset();
        frames.reset();
        time.reset();
        scenes.reset();
        windows.reset();
    }

    // A running plant at `progress` of a passage of `seconds`, in front of the others.
    std::shared_ptr<Plant> addPlant(double progress, double seconds = 14400) {
        const auto number = static_cast<int64_t>(desk.plants().size() + 1);
        auto plant = plantIn(dir_ / ("p" + std::to_string(number)), number);
        test::shownOf(*plant).clock.start(t - progress * seconds, seconds);
        desk.add(plant);
        return plant;
    }

    RecordingGarden& openGarden() {
        openedGarden = std::make_unique<RecordingGarden>();
        openedGarden->clock = clock();
        garden.set(openedGarden.get());
        return *openedGarden;
    }

    // Runs `body` and returns what it logged.
    template <class Body>
    std::string logged(Body body) {
        ::testing::internal::CaptureStdout();
        body();
        return ::testing::internal::GetCapturedStdout();
    }

    // A job desktop life asked to run some seconds later, kept until the test runs it.
    struct Later {
        double delay = 0;
        std::function<void()> job;
    };
    std::function<void(double, std::function<void()>)> later() {
        return [this](double delay, std::function<void()> job) {
            laterJobs.push_back({delay, std::move(job)});
        };
    }
    // Runs the jobs waiting now, shortest delay first (not those they queue); returns how many ran.
    size_t runLater() {
        std::vector<Later> due = std::move(laterJobs);
        laterJobs.clear();
        std::stable_sort(due.begin(), due.end(),
                         [](const Later& a, const Later& b) { return a.delay < b.delay; });
        for (Later& l : due) l.job();
        return due.size();
    }

    // Lets every job in flight finish on the work queue and be installed, and every frame drawn meanwhile
    // reach its window.
    // While frames are read back the frame timer may fire; a cycle it would start then is held back, so
    // that what a test sees is what it asked for.
    bool settle() {
        const double held = time ? time->holdUntil() : 0;
        if (time) time->holdCyclesUntil(std::numeric_limits<double>::infinity());
        work.drain();
        const bool settled = processEventsUntil(
            [&] { return jobs.count() == 0 && (!windows || windows->framesInFlight() == 0); });
        if (time) time->holdCyclesUntil(held);
        return settled;
    }

    TempDir dir_;
    Settings settings{dir_ / "impostazioni.json"};
    double t = 800'000'000;
    // How far the clock moves on at every read, as a real one does; none unless a test asks.
    double drift = 0;
    std::shared_ptr<PendingJobs::Job> heldJob;
    SerialQueue work{"verdany.modello.prova"};
    PendingJobs jobs;
    Desk desk;
    DesktopScreen screen;
    GardenSlot garden;
    std::unique_ptr<RecordingGarden> openedGarden;
    std::unique_ptr<PlantWindows> windows;
    std::unique_ptr<SceneUpdater> scenes;
    std::unique_ptr<PlantTime> time;
    std::unique_ptr<FrameTimer> frames;
    std::unique_ptr<FlowerGround> flowers;
    std::unique_ptr<LeafFall> leaves;
    std::vector<Later> laterJobs;
};

}  // namespace verdany::test
