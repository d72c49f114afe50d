// The one-shot frame timer: it wakes when some plant's picture would visibly change or a cycle becomes
// due, draws what changed and plans its next wake.

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include <QScreen>
#include <QTimer>

#include "app/app_delegate.h"
#include "base/c_format.h"
#include "base/log.h"
#include "app/plant.h"
#include "platform/defaults_store.h"
#include "render/plant3d_renderer.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

constexpr double kLatestWake = 60;
constexpr double kShortestInterval = 1.0 / 30;
// Used while maxFps is zero or negative.
constexpr double kDefaultCap = 30;
constexpr double kFewestFrames = 20;
constexpr double kWakeMargin = 0.001;
constexpr double kSettleWake = 5;
constexpr double kCycleWake = 0.25;
// A wake that comes up to a quarter of a frame step early still draws, rather than being skipped
// and planned again.
constexpr double kThrottle = 0.75;

// The slow step a progress lies in; without slow steps the whole passage is one.
double slowStep(double progress, double steps) {
    // With 10 steps, 0.37 gives floor(3.7) / 10 = 0.3. Without steps every progress gives 0, so
    // tick sees no step crossed.
    return steps > 0 ? std::floor(progress * steps) / steps : 0;
}

}  // namespace

double AppDelegate::pixelScale() const {
    return retina && screen ? std::max(1.0, screen->devicePixelRatio()) : 1.0;
}

bool AppDelegate::active3D(const Plant& plant) const {
    return use3D && plant.renderer3 && plant.renderer3->mesh();
}

// Frames per cycle: the scaled movement, raised to at least 20, then held to what the cap allows.
// A maxMove of 40 at scale 2 and zoom 1 asks for 80, but a 2 s cycle at the default cap allows 60.
// A 0.5 s cycle gets 15, since the cap wins over the floor.
double AppDelegate::frameBudget(const Plant& plant) const {
    const double cap = maxFps > 0 ? maxFps : kDefaultCap;
    const double moving = plant.scene.maxMove * pixelScale() * (garden ? garden->zoom() : 1.0);
    return std::min(plant.cycleDuration * cap, std::max(kFewestFrames, moving));
}

double AppDelegate::frameWake(double t) const {
    double wake = t + kLatestWake;
    bool allFinished = true;
    for (const auto& plant : plants) {
        const double p = plant->progress(t);
        const double last = plant->lastProgress;
        if (p < 1) allFinished = false;
        if (plant->runs() && p < 1) {
            const double b = std::max(frameBudget(*plant), 1.0);
            double target = last + 1 / b;
            // The still wood of a flat plant changes at slow steps; the plan never skips one.
            if (!active3D(*plant) && slowPerCycle > 0)
                target = std::min(target, (std::floor(last * slowPerCycle) + 1) / slowPerCycle);
            // The margin puts the wake just past the target, so that progress has reached it by
            // then. With last at 0.5, 60 frames and a 2 s cycle, the target 0.5167 falls 1.034 s
            // after the cycle's start.
            double at = plant->cycleStart + plant->cycleDuration * std::min(target, 1.0) + kWakeMargin;
            // A negative last progress, one ahead of the present or a moment already past gives no
            // usable plan, so one frame step from now serves instead.
            if (last < 0 || p < last || at <= t) at = t + plant->cycleDuration / b;
            wake = std::min(wake, at);
        } else if (p != last) {
            // A plant that is finished or not running, but was last drawn at another progress, is
            // caught up within 5 s.
            wake = std::min(wake, t + kSettleWake);
        }
    }
    if (pending() == 0 && !timeHeld && speed().seconds > 0 && !plants.empty()) {
        if (t < cycleHoldUntil) {
            wake = std::min(wake, cycleHoldUntil + kWakeMargin);
        } else if (allFinished) {
            // All plants are done and no hold is left, so tick runs soon and reaches
            // startCycleIfPlaying.
            wake = std::min(wake, t + kCycleWake);
        }
    }
    return wake;
}

void AppDelegate::scheduleFrame() {
    if (frameTimer) {
        frameTimer->stop();
        frameTimer = nullptr;
    }
    // No wake is left armed here, so a later call has to start the chain again.
    if (screenOffSince || quitting) return;
    const double t = now();
    const double interval = std::max(frameWake(t) - t, kShortestInterval);
    if (!frameTimerObject_) {
        frameTimerObject_ = new QTimer(this);
        frameTimerObject_->setSingleShot(true);
        QObject::connect(frameTimerObject_, &QTimer::timeout, this, [this] {
            frameTimer = nullptr;
            tick();
        });
    }
    // A coarse timer may move by 5 % of its interval, within the tenth (at most 5 s) that the plan
    // allows, so that the system can gather wake-ups.
    frameTimerObject_->setTimerType(Qt::CoarseTimer);
    // Rounded up to whole milliseconds (1/30 s becomes 34), so the wake is not requested before
    // its target.
    frameTimerObject_->start(static_cast<int>(std::ceil(interval * 1000)));
    frameTimer = frameTimerObject_;
}

void AppDelegate::tick() {
    const double t = now();
    if (!screenOffSince) {
        // Drawing never changes the list, but a garden's draw may; the copy keeps the loop safe.
        const std::vector<std::shared_ptr<Plant>> shown = plants;
        for (const auto& plant : shown) {
            const double p = plant->progress(t);
            const double last = plant->lastProgress;
            if (p == last) continue;
            // Only a forward step within a running cycle can be held back; a finished plant, or
            // one whose progress fell, is drawn at once.
            if (plant->runs() && p < 1 && p > last) {
                // A flat plant that has crossed a slow step is drawn however small the move.
                const bool throttled =
                    active3D(*plant) || slowStep(p, slowPerCycle) == slowStep(last, slowPerCycle);
                const double b = frameBudget(*plant);
                const double least = b <= 1 ? kThrottle : kThrottle / b;
                if (throttled && p - last < least) continue;
            }
            if (garden) {
                garden->draw(*plant);
            } else {
                drawFrame(*plant);
            }
        }
    }
    startCycleIfPlaying(false);
    scheduleFrame();
}

// A null mesh drops the renderer, which makes the plant flat for active3D. Otherwise the renderer
// is kept unless a new one is asked for, and the leaf switch is set before the mesh goes in.
void AppDelegate::setMesh3(Plant& plant, std::shared_ptr<const Plant3DMesh> mesh, bool newRenderer) {
    if (!mesh) {
        plant.renderer3.reset();
        return;
    }
    if (!plant.renderer3 || newRenderer) {
        plant.renderer3 = Plant3DRenderer::make(plant.view.species, plant.view.form());
        if (!plant.renderer3) return;
    }
    plant.renderer3->skipLeaves = hideLeaves || (garden && garden->hideLeaves());
    plant.renderer3->setMesh(std::move(mesh));
}

void AppDelegate::releaseFreedMemory() {
    work.async([] { malloc_trim(0); });
}

// Takes no account of progress: a changed switch alters the picture while progress stands still,
// and tick would skip such a plant.
void AppDelegate::redrawAll() {
    for (const auto& plant : plants) {
        if (garden) {
            garden->draw(*plant);
        } else {
            drawFrame(*plant);
        }
    }
}

// An empty option leaves its switch as it was. The garden can hide leaves too, so either switch is
// enough. Flat renderers drop their cache before the redraw, since it was made under the old
// switches.
void AppDelegate::setRender(std::optional<bool> wood, std::optional<bool> leaves) {
    if (wood) hideWood = *wood;
    if (leaves) hideLeaves = *leaves;
    const bool noLeaves = hideLeaves || (garden && garden->hideLeaves());
    for (const auto& plant : plants) {
        if (plant->renderer) {
            plant->renderer->skipWood = hideWood;
            plant->renderer->skipLeaves = noLeaves;
            plant->renderer->dropCache();
        }
        if (plant->renderer3) plant->renderer3->skipLeaves = noLeaves;
    }
    redrawAll();
}

void AppDelegate::setSlowSteps(double steps) {
    slowPerCycle = steps;
    DefaultsStore::standard().set("slowSteps", steps);
    log(cFormat("ritmo lento: %.0f passi per ciclo", steps));
    redrawAll();
}

}  // namespace verdany
