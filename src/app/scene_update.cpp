// Every change to one plant: the model changes and the next scene is built on the work queue, and the
// main thread installs the result.

#include "app/scene_update.h"

#include <chrono>

#include <QPointer>

#include "app/app_delegate.h"
#include "base/c_format.h"
#include "base/elapsed.h"
#include "base/log.h"
#include "app/plant.h"
#include "platform/main_thread.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_builder.h"
#include "render/tree_renderer.h"

namespace verdany {
// Builds the scene that leads from an old drawn state to the model's present one, and moves the
// plant's drawing history on. A cycle or morph starts from the last target, while keep starts
// again from the previous start, so a running transition only gets a new target. After A to B, a
// cycle gives B to C, and a keep then gives B to a changed C. A reset has no old state.
NextScene nextScene(Plant& plant, std::optional<Passage> passage,
                    const std::function<std::shared_ptr<const DrawState>(const std::shared_ptr<const DrawState>&)>&
                        remap,
                    bool resize) {
    const GrowthModel& model = plant.model;
    GrowthModel view = drawnModel(model);
    std::shared_ptr<const DrawState> next = makeDrawState(view, plant.light);

    const Passage::Kind kind = passage ? passage->kind : Passage::Kind::keep;
    std::shared_ptr<const DrawState> old;
    std::optional<Plant3DPast> old3;
    switch (kind) {
        case Passage::Kind::cycle:
        case Passage::Kind::morph:
            old = plant.drawn;
            old3 = plant.drawn3;
            break;
        case Passage::Kind::keep:
            old = plant.prevDrawn;
            old3 = plant.prevDrawn3;
            break;
        case Passage::Kind::reset:
            break;
    }
    // The remapped state is also what gets stored as prevDrawn below, so a later keep starts from
    // it without remapping again. The 3D past is not remapped.
    if (old && remap) old = remap(old);

    NextScene result{buildScene(old.get(), *next), std::move(view), nullptr};
    // A resize sizes the window afresh from these bounds, so they must also take in the old state
    // from which the transition starts.
    if (resize && old) result.scene.bounds = result.scene.bounds.united(old->bounds);

    if (model.solid()) {
        auto mesh = std::make_shared<const Plant3DMesh>(model, &plant.light, old3 ? &*old3 : nullptr, false);
        plant.prevDrawn3 = kind == Passage::Kind::reset ? std::optional(mesh->past) : old3;
        plant.drawn3 = mesh->past;
        result.scene.maxMove = std::max(result.scene.maxMove, mesh->maxMove);
        result.mesh = std::move(mesh);
    } else {
        // A plant that is not solid drops its 3D past, so that if it becomes solid later, its
        // first mesh does not start from an outdated shape.
        plant.drawn3.reset();
        plant.prevDrawn3.reset();
    }
    // After a reset both ends of the history are the new state, so a following keep starts from
    // there. This copy of next has to be made before the line below moves it away.
    plant.prevDrawn = kind == Passage::Kind::reset ? next : old;
    plant.drawn = std::move(next);
    return result;
}

// Runs in two halves: the work queue changes the model and builds the renderer, scene and info
// from it, then the main thread puts them into the plant and installs the scene. The function that
// `change` returns, if any, runs on the main thread after the installation. The screen size and
// top bar are copied here, so the worker does not read them from the delegate.
void AppDelegate::modifyThen(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                             std::optional<Passage> passage, bool newRenderer, bool resize, Remap remap,
                             std::function<std::function<void()>()> change) {
    std::shared_ptr<PendingJobs::Job> job = jobs_.begin();
    plant->unsaved = true;
    QPointer<AppDelegate> self(this);
    work.async([self, job, plant, message = std::move(message), passage, newRenderer, resize,
                remap = std::move(remap), change = std::move(change), screen = screenSize, top = topBar] {
        const auto t0 = std::chrono::steady_clock::now();
        std::function<void()> completion = change ? change() : nullptr;
        const double changeMs = millisecondsSince(t0);
        const auto t1 = std::chrono::steady_clock::now();
        std::shared_ptr<TreeRenderer> renderer;
        // Made after the change has run, because the change may have altered the species or form
        // the renderer is built for.
        if (newRenderer) renderer = TreeRenderer::make(plant->model.species, plant->model.form());
        // Shared ownership lets both the worker's and the main thread's lambda hold the result,
        // and the second can still move the view and scene out of it, although its own captures
        // are const.
        auto next = std::make_shared<NextScene>(nextScene(*plant, passage, remap, resize));
        const double sceneMs = millisecondsSince(t1);
        PlantInfo info = plant->makeInfo(screen, top);

        onMainThread([self, job, plant, message, passage, newRenderer, resize, renderer = std::move(renderer),
                      next, info = std::move(info), completion = std::move(completion), changeMs, sceneMs] {
            // The delegate may have been destroyed while the job was running; the QPointer is then
            // null.
            if (!self) return;
            AppDelegate& app = *self;
            // The renderer and its skip flags are set before install(), which loads the scene into
            // it.
            if (renderer) {
                plant->renderer = renderer;
                renderer->skipWood = app.hideWood;
                renderer->skipLeaves = app.hideLeaves || (app.garden && app.garden->hideLeaves());
            }
            plant->dragOffset = {0, 0};
            app.setMesh3(*plant, next->mesh, newRenderer);
            plant->setInfo(info);
            plant->view = std::move(next->view);
            // The base has to be current before install(), which measures the pot's room from it
            // and draws a frame.
            plant->base = plant->view.base;
            if (plant->view.solid()) plant->updateWear();
            // Fallen flowers are brought up to date here.
            if (passage) {
                // The clock is set before install() because that already draws a frame at the
                // plant's progress. A cycle or morph starts at zero time from now, a reset is held
                // at its end, and a keep leaves the clock running, so the rebuilt transition goes
                // on from where it was.
                switch (passage->kind) {
                    case Passage::Kind::cycle:
                    case Passage::Kind::morph:
                        plant->cycleDuration = passage->seconds;
                        plant->cycleStart = app.now();
                        plant->frozenProgress.reset();
                        break;
                    case Passage::Kind::reset:
                        plant->frozenProgress = 1.0;
                        break;
                    case Passage::Kind::keep:
                        break;
                }
            }
            // growWindow() otherwise only enlarges the window. With a null rectangle it starts
            // from the new need alone: if 0 to 100 points are needed where the window spans 0 to
            // 256, it shrinks to 128, the next multiple of 64.
            if (resize || newRenderer) plant->viewRect = Rect::null();
            app.sceneMs = sceneMs;
            // A plant removed while its job ran is not put back on screen.
            if (std::find(app.plants.begin(), app.plants.end(), plant) != app.plants.end())
                app.install(*plant, std::move(next->scene));
            app.releaseFreedMemory();
            job->end();
            if (message) log(plant->shownName() + ": " + *message + cFormat(" (%.0f + %.0f ms)", changeMs, sceneMs));
            // Runs once the new scene is in place, and before the menu is rebuilt, so that the
            // menu also shows what the completion changed.
            if (completion) completion();
            app.rebuildMenu();
            if (app.garden) app.garden->refresh();
            app.scheduleFrame();
        });
    });
}

void AppDelegate::modify(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                         std::optional<Passage> passage, bool newRenderer, bool resize, Remap remap,
                         std::function<void()> change) {
    modifyThen(plant, std::move(message), passage, newRenderer, resize, std::move(remap),
               [change = std::move(change)]() -> std::function<void()> {
                   if (change) change();
                   // No completion: the null function fails the test on the main thread.
                   return nullptr;
               });
}

// Changes the model and refreshes the info without building a scene, so the view, drawing history
// and window stay as they are. A change that affects the plant's looks shows only after a later
// modify.
void AppDelegate::modifyQuiet(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                              std::function<void()> change) {
    plant->unsaved = true;
    QPointer<AppDelegate> self(this);
    work.async([self, plant, message = std::move(message), change = std::move(change), screen = screenSize,
                top = topBar] {
        if (change) change();
        PlantInfo info = plant->makeInfo(screen, top);
        onMainThread([self, plant, message, info = std::move(info)] {
            if (!self) return;
            plant->setInfo(info);
            if (message) log(plant->shownName() + ": " + *message);
            if (self->garden) self->garden->refresh();
        });
    });
}

// Only returns the change, to be passed to one of the functions above; the model is untouched
// until it runs. The pot's capacity is therefore read at that moment, and it is set before the
// fill.
std::function<void()> AppDelegate::setPotFill(const std::shared_ptr<Plant>& plant, double fraction) {
    return [plant, fraction] {
        plant->model.potCapacity = plant->pot().capacity;
        plant->model.setPotFill(fraction);
    };
}

}  // namespace verdany
