/*
 * Times one sideways swipe over a zoomed garden window, from the wheel event to the handling of
 * the events it leaves behind. The fixture builds the desk and its services, grows a plant,
 * installs its scene, opens gardening mode and zooms in, waiting for pending work on the way so
 * that the timed loop meets a settled view. main makes the application first, builds the fixture
 * at the first run, keeps it for later ones and destroys it before the application.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QWheelEvent>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/confirm_bubble.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/flower_ground.h"
#include "desktop/garden_hooks.h"
#include "desktop/history_queue.h"
#include "desktop/lati.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "desktop/scene_updater.h"
#include "garden/garden.h"
#include "garden/garden_view.h"
#include "garden/gardening_mode.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"
#include "store/reference_date.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// One broadleaf grown 600 cycles (300 days as the user counts them) in the open garden, zoomed in twice
// about its crown, on the offscreen platform with the software OpenGL of the machine.
// Panning asks nothing.
struct NoQuestions : ConfirmBubble {
    // Refuses within the very call that asks, so nothing ever waits for a click and waiting() can
    // stay false.
    void ask(const ConfirmQuestion&, std::function<void(bool)> answer) override { answer(false); }
    bool waiting() const override { return false; }
    void answer(bool) override {}
};

// Members are destroyed in reverse order, so the declaration order is a rule here: the queue,
// desk, screen and settings come before the services that are handed them, and `folder` before
// `settings`, whose path is made from it. The services are pointers because the constructor body
// builds them, once the folder exists and the screen has its size.
struct PannedGarden {
    fs::path folder = fs::temp_directory_path() / ("verdany-garden-bench-" + std::to_string(::getpid()));
    SerialQueue work{"verdany.modello.bench"};
    PendingJobs jobs;
    Desk desk;
    DesktopScreen screen;
    GardenSlot slot;
    Settings settings{folder / "impostazioni.json"};
    std::function<double()> clock = referenceNow;
    std::unique_ptr<PlantWindows> windows;
    std::unique_ptr<SceneUpdater> scenes;
    std::unique_ptr<PlantTime> time;
    std::unique_ptr<FlowerGround> flowers;
    std::unique_ptr<Lati> turning;
    NoQuestions confirm;
    std::unique_ptr<GardeningMode> mode;

    PannedGarden() {
        // Creates the parent folder as well, before the plant's history is opened in it.
        fs::create_directories(folder / "plant");
        setTextureDir(VERDANY_TEXTURE_DIR);
        screen.set({1440, 900}, 0);
        windows = std::make_unique<PlantWindows>(desk, screen, slot, work, settings, clock);
        scenes = std::make_unique<SceneUpdater>(SceneUpdater::Services{
            .desk = desk, .screen = screen, .windows = *windows, .work = work, .jobs = jobs, .clock = clock});
        time = std::make_unique<PlantTime>(PlantTime::Services{.desk = desk,
                                                               .screen = screen,
                                                               .windows = *windows,
                                                               .garden = slot,
                                                               .work = work,
                                                               .jobs = jobs,
                                                               .settings = settings,
                                                               .clock = clock});
        flowers = std::make_unique<FlowerGround>(FlowerGround::Services{.desk = desk,
                                                                        .screen = screen,
                                                                        .windows = *windows,
                                                                        .garden = slot,
                                                                        .scenes = *scenes,
                                                                        .seed = 1});

        GrowthModel model(Species::latifoglia(), {600, 170}, 2024, 1);
        model.care.automatic = true;
        LightField light({1440, 900}, 8);
        for (int cycle = 0; cycle < 600; ++cycle) model.step(light);
        // Must come before the model is moved into the plant, since it reads the species and the
        // form.
        auto renderer = TreeRenderer::make(model.species, model.form());
        auto plant =
            std::make_shared<Plant>(1, "plant", 0.0, std::make_shared<PlantHistory>(folder / "plant"),
                                    std::move(model), std::move(light), std::move(renderer));
        desk.add(plant);
        scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
        // Finishes the queued work, then turns the event loop until no job is counted, so that the
        // plant's scene is in place before gardening mode opens.
        work.drain();
        while (jobs.count() > 0) QCoreApplication::processEvents();

        turning = std::make_unique<Lati>(Lati::Services{
            .desk = desk, .windows = *windows, .scenes = *scenes, .garden = slot, .clock = clock});
        // Gardening mode is built last because it takes all the other services. The saving, menu,
        // frame and debug hooks do nothing here. The light hook captures `this`, so the fixture
        // must stay at one address, as it does behind main's pointer.
        mode = std::make_unique<GardeningMode>(GardeningMode::Services{
            .desk = desk,
            .screen = screen,
            .windows = *windows,
            .time = *time,
            .scenes = *scenes,
            .flowers = *flowers,
            .slot = slot,
            .jobs = jobs,
            .work = work,
            .history = historyQueue(),
            .settings = settings,
            .clock = clock,
            .lightInputs = [this] { return SharedLight::Inputs{.screen = screen.size()}; },
            .saveAll = [] {},
            .saveIndex = [] {},
            .rebuildMenu = [] {},
            .scheduleFrame = [] {},
            .showDebugPanel = [] {},
            .turning = *turning,
            .confirm = confirm});
        // The garden and its view are used only from here on, once editing has started.
        mode->startEditing();
        GardenView& view = mode->garden()->view();
        view.resize(1440, 900);
        view.setZoom(2, {600, 500});
        // The plant is drawn at the new zoom once it has settled.
        while (mode->garden()->zoomSettling()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The wait above sleeps between events; this last pass handles what is still pending, so
        // that it does not fall into the first timed swipe.
        QCoreApplication::processEvents();
    }

    ~PannedGarden() {
        // Gardening mode goes first so that it can queue nothing more. Both queues are then
        // drained before the folder is removed, since a late job could still need its files. The
        // remaining members are destroyed after this body.
        mode.reset();
        work.drain();
        historyQueue().drain();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// One swipe of 20 pixels across the zoomed garden: what the plant's picture still shows moves, what the
// swipe uncovered is drawn and read back, and the window painted.
void BM_GardenPan(benchmark::State& state, PannedGarden& g) {
    GardenView& view = g.mode->garden()->view();
    // The middle of the 1440 by 900 view.
    const QPointF at(720, 450);
    double dx = 20;
    for (auto _ : state) {
        // The distance is given in pixels and the wheel angle is left null, as a touchpad scrolls.
        QWheelEvent swipe(at, view.mapToGlobal(at), QPoint(static_cast<int>(dx), 0), QPoint(), Qt::NoButton,
                          Qt::NoModifier, Qt::ScrollUpdate, false);
        // sendEvent returns once the view has handled the swipe, while a repaint it asks for is
        // only posted; processEvents carries that out within the timed iteration.
        QCoreApplication::sendEvent(&view, &swipe);
        QCoreApplication::processEvents();
        // Swipes go 20 pixels one way and then back, so the view stays about the same place
        // however many iterations run.
        dx = -dx;
    }
    state.counters["draw_ms"] = g.mode->garden()->meanDrawMs();
}

}  // namespace
}  // namespace verdany

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt takes the options it knows out of argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        // Grown at the first run, so that listing the benchmarks grows nothing, and gone before the
        // application, whose windows and GPU state it holds.
        std::unique_ptr<verdany::PannedGarden> garden;
        // The library may call this several times while it looks for a good number of iterations.
        // The fixture is built once, outside the timed loop, and dies with the enclosing block.
        auto panned = [&garden](benchmark::State& state) {
            if (!garden) garden = std::make_unique<verdany::PannedGarden>();
            verdany::BM_GardenPan(state, *garden);
        };
        // The rasterising runs on the OpenGL driver's own threads, so the CPU time is the whole process's.
        benchmark::RegisterBenchmark("BM_GardenPan", panned)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
