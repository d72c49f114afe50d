/*
 * Carries an edit of one plant from the main thread to the work queue and back. The caller's
 * thread reads the screen and window values, the queue runs the change and builds the scene from
 * the changed growth, and the main thread installs it and calls the listeners. The queued part
 * uses no member of the updater; the main-thread part does, and first checks that the updater
 * still lives. A quiet edit takes the same path without a job or a scene.
 */
#include "desktop/scene_updater.h"

#include <chrono>

#include "base/c_format.h"
#include "base/elapsed.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_windows.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "render/plant3d_renderer.h"
#include "render/tree_renderer.h"

namespace verdany {

SceneUpdater::SceneUpdater(Services services) : services_(std::move(services)) {}

void SceneUpdater::modifyThen(const std::shared_ptr<Plant>& plant, SceneEdit edit,
                              std::function<std::function<void()>()> change) {
    // Begun before the work is queued, so the edit counts as pending from this call on and not
    // only once the queue reaches it.
    std::shared_ptr<PendingJobs::Job> job = services_.jobs.begin();
    plant->unsaved = true;
    if (edit.moves) services_.windows.remeasure(*plant);
    const Size shownOn = services_.screen.size();
    const MeshDetail detail = Plant3DRenderer::meshDetail(services_.windows.pixelScale(),
                                                          Rect{0, 0, shownOn.width, shownOn.height});
    const SolidMesh solidMesh = services_.windows.options().use3D ? SolidMesh::made : SolidMesh::none;
    // Worked out before the lambda below takes `edit` by move; after that its fields can no longer
    // be relied on here.
    const double partPixel = services_.windows.partPixel(*plant, edit.newRenderer);
    services_.work.async([this, alive = lifetime_.token(), job, plant, edit = std::move(edit),
                          change = std::move(change), screen = services_.screen.size(),
                          top = services_.screen.topBar(), detail, solidMesh, partPixel,
                          depthShade = services_.windows.options().depthShade]() mutable {
        const auto t0 = std::chrono::steady_clock::now();
        // Runs before the renderer, the scene and the card information are made, because all three
        // read the plant that it changes.
        std::function<void()> completion = change ? change() : nullptr;
        const double changeMs = millisecondsSince(t0);
        const auto t1 = std::chrono::steady_clock::now();
        std::shared_ptr<TreeRenderer> renderer;
        if (edit.newRenderer)
            renderer = TreeRenderer::make(plant->growth.model.species, plant->growth.model.form());
        auto next = std::make_shared<NextScene>(
            nextScene(plant->growth, edit.passage, edit.remap, edit.resize, detail, depthShade, solidMesh));
        // Uploaded here on the queue, so that the main thread receives ready buffers along with
        // the mesh; a scene without a mesh leaves them null.
        if (next->mesh) next->meshBuffers = Plant3DRenderer::upload(*next->mesh, partPixel);
        const double sceneMs = millisecondsSince(t1);
        PlantInfo info = plant->makeInfo(screen, top);

        onMainThread([this, alive, job, plant, edit = std::move(edit), renderer = std::move(renderer), next,
                      info = std::move(info), completion = std::move(completion), changeMs, sceneMs] {
            // The updater may have been destroyed while the work ran; nothing below may touch
            // `this` in that case.
            if (alive.expired()) return;
            if (beforeInstall) beforeInstall();
            // The new renderer goes in before the scene that was built for it is installed.
            if (renderer) services_.windows.adoptRenderer(*plant, renderer);
            sceneMs_ = sceneMs;
            install(plant, *next, info, edit);
            // Ended after the install but before the completion and `onEdited`, so what they start
            // no longer finds this edit pending.
            job->end();
            // The two times are the change and the scene: 3.2 and 41.7 ms are logged as "(3 + 42
            // ms)".
            if (edit.message)
                log(plant->shownName() + ": " + *edit.message +
                    cFormat(" (%.0f + %.0f ms)", changeMs, sceneMs));
            if (completion) completion();
            if (onEdited) onEdited();
        });
    });
}

// Main thread only. It uses up `next`, whose view and scene are moved out. The mesh and the
// information are set before the model is shown, and the clock is set after `onViewChanged`, so
// that listener still sees the old clock.
void SceneUpdater::install(const std::shared_ptr<Plant>& shared, NextScene& next, const PlantInfo& info,
                           const SceneEdit& edit) {
    Plant& plant = *shared;
    PlantWindows& windows = services_.windows;
    plant.dragOffset = {0, 0};
    windows.setMesh3(plant, next.mesh, edit.newRenderer, next.meshBuffers.get());
    plant.setInfo(info);
    windows.showModel(plant, std::move(next.view));
    if (onViewChanged) onViewChanged(plant);
    if (edit.passage) {
        // A copy is altered and handed back through the windows. A cycle or morph starts it at the
        // present time for the passage's seconds, a reset freezes it at the end, progress 1, and
        // keep hands it back unchanged.
        PlantClock clock = plant.shown.clock;
        switch (edit.passage->kind) {
            case Passage::Kind::cycle:
            case Passage::Kind::morph:
                clock.start(services_.clock(), edit.passage->seconds);
                break;
            case Passage::Kind::reset:
                clock.frozenProgress = 1.0;
                break;
            case Passage::Kind::keep:
                break;
        }
        windows.setClock(plant, clock);
    }
    // Measured before the scene is installed, so the scene goes into a window of the new size.
    if (edit.resize || edit.newRenderer) windows.remeasure(plant);
    // A plant removed while its job ran is not put back on screen.
    if (services_.desk.contains(shared)) windows.install(plant, std::move(next.scene));
    windows.releaseFreedMemory();
}

// Wraps a change that has nothing to do afterwards: the null function it returns means no
// completion. An empty `change` is allowed and just rebuilds the scene.
void SceneUpdater::modify(const std::shared_ptr<Plant>& plant, SceneEdit edit, std::function<void()> change) {
    modifyThen(plant, std::move(edit), [change = std::move(change)]() -> std::function<void()> {
        if (change) change();
        return nullptr;
    });
}

// Shares the work queue with the full edits, so its change takes its turn among theirs. The plant
// is marked unsaved at once, before the change has run.
void SceneUpdater::modifyQuiet(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                               std::function<void()> change) {
    plant->unsaved = true;
    services_.work.async([this, alive = lifetime_.token(), plant, message = std::move(message),
                          change = std::move(change), screen = services_.screen.size(),
                          top = services_.screen.topBar()] {
        if (change) change();
        PlantInfo info = plant->makeInfo(screen, top);
        onMainThread([this, alive, plant, message, info = std::move(info)] {
            if (alive.expired()) return;
            plant->setInfo(info);
            if (message) log(plant->shownName() + ": " + *message);
            if (onCardChanged) onCardChanged();
        });
    });
}

// Changes nothing by itself: it returns a function to pass as an edit's `change`, which then runs
// on the work queue. The function holds the plant by shared pointer, so it stays alive until then.
std::function<void()> SceneUpdater::setPotFill(const std::shared_ptr<Plant>& plant, double fraction) {
    return [plant, fraction] {
        plant->growth.model.potCapacity = plant->pot().capacity;
        plant->growth.model.setPotFill(fraction);
    };
}

}  // namespace verdany
