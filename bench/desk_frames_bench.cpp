/*
 * Measures the frame rate and processor use of three plants on a desk during one twenty-second run
 * of Qt's event loop. Each benchmark picks 2D or 3D and a motion; the shared routine builds the
 * desktop services, grows and adds the plants, lets the loop run until they have settled, and then
 * reads the frame counts of their renderers. Callbacks join the parts: changed clocks and edited
 * scenes schedule frames, and a held cycle goes in before a scene is installed. The services live
 * in an inner block, so they are gone before the desk is emptied and the scratch folder removed.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/frame_timer.h"
#include "desktop/garden_hooks.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/scene_updater.h"
#include "platform/gpu_device.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "render/plant3d_renderer.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kCycles = 40;
constexpr double kSeconds = 20;
constexpr int64_t kOneCycleASecond = 7;

// On a display when there is one, else on Qt's offscreen platform.
QApplication& application() {
    // Made at the first call and never deleted, so one application serves all the benchmarks.
    // QApplication keeps referring to argc and argv, which is why they are static. The final 0 of
    // setenv leaves a platform that the caller has already chosen.
    static QApplication* made = [] {
        if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_desktop";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        // Otherwise Qt could quit the event loop when the last window closes and cut a later run
        // short.
        app->setQuitOnLastWindowClosed(false);
        return app;
    }();
    return *made;
}

// Wall-clock seconds counted from 978307200 seconds after the Unix epoch. Windows, scenes, time
// and frames are all given this one clock, so their times can be compared.
double now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
           978307200.0;
}

// Processor seconds used so far on the given clock: 2 s and 500,000,000 ns give 2.5. The callers
// use the difference of two readings. The process clock adds up all threads, the thread clock
// counts the calling one.
double cpuSeconds(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// How the three plants move while they are measured.
enum class Motion {
    // They grow on at one cycle a second, as fast as the work queue makes their scenes.
    growing,
    // Time is held and each plant replays its last cycle's animation once a second, so that every
    // frame is one a user would see animating, whatever the scenes cost.
    replaying,
};

// Three broadleaves grown forty cycles stand side by side on the desktop, wired as the application
// wires desktop life, and move as `motion` says for twenty seconds; the frames each plant's renderer
// finished are counted.
void threePlants(benchmark::State& state, bool in3D, Motion motion) {
    QApplication& app = application();
    setTextureDir(VERDANY_TEXTURE_DIR);
    // The process id keeps two programs running at once out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("verdany-bench-desk-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Overwrites the user's value, so that data looked up through this variable lands in the
    // scratch folder.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    Settings settings(dir / "impostazioni.json");
    settings.set(Prefs::speed, kOneCycleASecond);

    // Declared outside the block below, because the services built there are handed these objects
    // and must go first.
    SerialQueue work{"verdany.modello.bench"};
    PendingJobs jobs;
    Desk desk;
    DesktopScreen screen;
    // A primary screen alone does not decide, since the offscreen platform may report one too.
    // Without a display the desk gets a fixed size, the same as that of the plants' light fields.
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && std::getenv("DISPLAY") != nullptr) {
        screen.use(primary);
    } else {
        screen.set({1920, 1080}, 0);
    }
    GardenSlot garden;
    {
        PlantWindows windows(desk, screen, garden, work, settings, now);
        windows.setUse3D(in3D);
        SceneUpdater scenes(
            {.desk = desk, .screen = screen, .windows = windows, .work = work, .jobs = jobs, .clock = now});
        PlantTime time({.desk = desk,
                        .screen = screen,
                        .windows = windows,
                        .garden = garden,
                        .work = work,
                        .jobs = jobs,
                        .settings = settings,
                        .clock = now});
        FrameTimer frames(desk, windows, time, garden, now);
        time.onClocksChanged = [&] { frames.schedule(); };
        // When each cycle went in, to tell how far apart cycles come.
        std::vector<double> installed;
        time.onCycleInstalled = [&] { installed.push_back(now()); };
        scenes.beforeInstall = [&] { time.installHeldCycle(); };
        scenes.onEdited = [&] { frames.schedule(); };

        for (int64_t i = 0; i < 3; ++i) {
            // The bases stand at x = 480, 960 and 1440, and the seeds are 2024, 2025 and 2026, so
            // the plants differ from one another but not from run to run.
            const Point base{480.0 + 480 * double(i), 170};
            GrowthModel model(Species::latifoglia(), base, 2024 + uint64_t(i), 1);
            model.care.automatic = true;
            // Each plant has a light field of its own, so the three do not shade one another
            // during these forty cycles.
            LightField light({1920, 1080}, 8);
            for (int64_t c = 0; c < kCycles; ++c) model.step(light);
            const fs::path folder = dir / ("plant" + std::to_string(i));
            fs::create_directories(folder);
            // Made before the model is moved into the plant, as it reads the species and the form
            // from it.
            auto renderer = std::shared_ptr<TreeRenderer>(TreeRenderer::make(model.species, model.form()));
            auto plant = std::make_shared<Plant>(i + 1, folder.filename().string(), now(),
                                                 std::make_shared<PlantHistory>(folder), std::move(model),
                                                 std::move(light), renderer);
            desk.add(plant);
            scenes.modify(plant, {.passage = Passage::reset()}, nullptr);
        }
        time.setSpeed(kOneCycleASecond);
        frames.schedule();

        // Sums the frames of whichever renderers each plant has. The rate below divides by the
        // timed run alone, so it relies on takeStats starting a new count at each call.
        auto framesSoFar = [&] {
            int64_t n = 0;
            for (const auto& plant : desk.plants()) {
                if (plant->shown.renderer) n += plant->shown.renderer->takeStats().frames;
                if (plant->shown.renderer3) n += plant->shown.renderer3->takeStats().frames;
            }
            return n;
        };
        // Runs the event loop for about the given time. Timers and painting on this thread advance
        // only in here, and the loop may end late, so callers needing the true length measure it.
        auto run = [&](double seconds) {
            QTimer::singleShot(int(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
            app.exec();
        };
        run(3);  // the first cycles and the driver's first draws
        QTimer replay;
        if (motion == Motion::replaying) {
            // Each plant replays a cycle in which it grew, not the still scene it was loaded with.
            for (int wait = 0; wait < 30; ++wait) {
                // Holds only if every plant's scene moves. After thirty tries of a second each the
                // benchmark goes on regardless.
                bool grown = true;
                for (const auto& plant : desk.plants()) grown = grown && plant->shown.scene.maxMove > 0;
                if (grown) break;
                run(1);
            }
            // Time is held first so that no new cycle follows, then the work already queued is
            // finished, and the last second of event loop lets its results arrive before the
            // replays begin.
            time.holdTime(true);
            work.drain();
            run(1);
            auto replayOnce = [&] {
                for (const auto& plant : desk.plants()) {
                    PlantClock clock = plant->shown.clock;
                    clock.start(now(), 1.0);
                    windows.setClock(*plant, clock);
                }
                frames.schedule();
            };
            QObject::connect(&replay, &QTimer::timeout, replayOnce);
            replay.start(1000);
            // The timer first fires after a second, so the first replay is started by hand.
            replayOnce();
        }
        // Throws away the frames and cycle times of the warm-up, which would otherwise inflate the
        // figures.
        framesSoFar();
        installed.clear();
        for (auto _ : state) {
            const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            const auto wall0 = std::chrono::steady_clock::now();
            run(kSeconds);
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
            const double frames = double(framesSoFar());
            state.SetIterationTime(wall);
            // For example, 3600 frames in 20 seconds give 3600 / 3 / 20 = 60 for each plant.
            state.counters["fps_per_plant"] = frames / 3 / wall;
            // May exceed 100, as several threads add up: 30 processor seconds in 20 seconds of
            // wall time read 150.
            state.counters["cpu_percent"] = 100 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) / wall;
            state.counters["main_cpu_percent"] = 100 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) / wall;
            // On a machine shared with other work the frame rate follows the share of the processor the
            // program gets; the processor time of a frame does not.
            state.counters["cpu_ms_per_frame"] =
                1000 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) / std::max(frames, 1.0);
            // One gap needs two cycles; with fewer, both counters are left out.
            if (installed.size() > 1) {
                std::vector<double> gaps;
                for (size_t k = 1; k < installed.size(); ++k) gaps.push_back(installed[k] - installed[k - 1]);
                std::sort(gaps.begin(), gaps.end());
                // With an even number of gaps this is the upper of the middle two: 0.9, 1.0, 1.1
                // and 1.4 give 1.1.
                state.counters["cycle_gap_median_s"] = gaps[gaps.size() / 2];
                state.counters["cycle_gap_max_s"] = gaps.back();
            }
            double load = 0;
            if (getloadavg(&load, 1) == 1) state.counters["load_average"] = load;
        }
        int64_t nodes = 0;
        for (const auto& plant : desk.plants()) nodes += plant->shown.view.made().alive();
        state.counters["nodes_per_plant"] = double(nodes) / 3;
        state.SetLabel(QGuiApplication::platformName().toStdString() + ", " +
                       (GpuDevice::shared() ? GpuDevice::shared()->renderer() : std::string("no GPU")));
        // The order matters: the timers stop and time is held so that nothing new starts, the
        // queue finishes, and pending events are handled while the services they may call still
        // exist.
        replay.stop();
        frames.stop();
        time.holdTime(true);
        work.drain();
        QCoreApplication::processEvents();
    }
    desk.replaceAll({});
    QCoreApplication::processEvents();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void BM_ThreePlantsAtOneCycleASecond2D(benchmark::State& state) {
    threePlants(state, false, Motion::growing);
}
void BM_ThreePlantsAtOneCycleASecond3D(benchmark::State& state) {
    threePlants(state, true, Motion::growing);
}
void BM_ThreePlantsReplayingACycleASecond2D(benchmark::State& state) {
    threePlants(state, false, Motion::replaying);
}
void BM_ThreePlantsReplayingACycleASecond3D(benchmark::State& state) {
    threePlants(state, true, Motion::replaying);
}
// The reported time is the one passed to SetIterationTime. A single iteration keeps the run at
// twenty seconds instead of letting the library repeat it.
BENCHMARK(BM_ThreePlantsAtOneCycleASecond2D)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ThreePlantsAtOneCycleASecond3D)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ThreePlantsReplayingACycleASecond2D)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ThreePlantsReplayingACycleASecond3D)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace verdany
