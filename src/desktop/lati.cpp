/*
 * Keeps the newest angle asked for in wanted_ and brings the plant to it in two stages. With 3D
 * active, set() draws live frames through show(), each of which restarts the plant's settle timer;
 * when that runs out, fix() queues a passage and pump() starts the scene edit. Without 3D, set()
 * queues directly. A plant in busy_ has an edit under way, so a newer request waits in queued_
 * until rebuilt() pumps again.
 */
#include "desktop/lati.h"

#include <algorithm>
#include <cmath>

#include <QTimer>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/garden_hooks.h"
#include "desktop/plant.h"
#include "desktop/plant_windows.h"
#include "desktop/scene_updater.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"

namespace verdany {
namespace {

// A smooth turn's frames, one a display refresh apart.
constexpr int kFrameMs = 16;

// Deletion is deferred because this can run inside the timer's own timeout, through animate() or
// fix(), where deleting the sender at once would break the signal still being delivered.
void drop(QTimer* timer) {
    if (!timer) return;
    timer->stop();
    timer->deleteLater();
}

}  // namespace

Lati::Lati(Services services) : services_(std::move(services)) {}

Lati::~Lati() = default;

double Lati::angle(const Plant& plant) const {
    const auto it = wanted_.find(plant.id);
    return it != wanted_.end() ? it->second : plant.shown.view.made().viewAngle;
}

// Folding into -pi to pi first keeps the sum with 360 positive, so fmod gives no negative result:
// 5*pi/2 folds to pi/2 and yields 90.
double Lati::degrees(double angle) {
    double a = angle;
    while (a > M_PI) a -= 2 * M_PI;
    while (a < -M_PI) a += 2 * M_PI;
    return std::fmod(a * 180 / M_PI + 360, 360);
}

void Lati::set(const std::shared_ptr<Plant>& plant, double angle, Turn turn) {
    if (!plant->shown.view.made().solid()) return;
    // Rounding residue, such as 1e-16 left by steps that add up to a full return, becomes exactly
    // 0.
    const double x = std::fabs(angle) < 1e-9 ? 0 : angle;
    wanted_[plant->id] = x;
    if (!services_.windows.active3D(*plant)) {
        // Assigning replaces a passage still waiting, so several turns during one edit collapse
        // into a single further rebuild.
        queued_[plant->id] = passage(*plant, turn.smooth ? Passage::morph(0.25) : Passage::reset());
        pump(plant);
        return;
    }
    roomForTurning(*plant);
    // A turn asked for midway through another starts from the live angle, so the plant doesn't
    // jump back to the angle its mesh was built at.
    const double current = plant->shown.liveYaw.value_or(plant->shown.renderer3->mesh()->yaw);
    stopAnimation(plant->id);
    if (!turn.smooth) {
        show(plant, x);
        return;
    }
    auto* timer = new QTimer(&timers_);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kFrameMs);
    const std::weak_ptr<Plant> weak = plant;
    QObject::connect(timer, &QTimer::timeout, &timers_, [this, weak] {
        if (const std::shared_ptr<Plant> p = weak.lock()) animate(p);
    });
    // The entry must exist before animate() is called below, since animate() returns at once
    // without it. That direct call draws the first frame without waiting for the timer.
    anim_[plant->id] = {.from = current, .to = x, .start = services_.clock(), .timer = timer};
    timer->start();
    animate(plant);
}

void Lati::animate(const std::shared_ptr<Plant>& plant) {
    const auto it = anim_.find(plant->id);
    if (it == anim_.end()) return;
    const Animation a = it->second;
    const double f = std::clamp((services_.clock() - a.start) / stepDuration, 0.0, 1.0);
    // Eases out: halfway through the time, f = 0.5 gives 1 - 0.25, so three quarters of the turn
    // are done. The last frame is shown before the animation is removed, and the settle timer it
    // starts then finds no animation in fix().
    show(plant, a.from + (a.to - a.from) * (1 - (1 - f) * (1 - f)));
    if (f >= 1) stopAnimation(plant->id);
}

void Lati::show(const std::shared_ptr<Plant>& plant, double yaw) {
    services_.windows.setLiveYaw(*plant, yaw);
    plant->updateWear();
    ++liveFrames_;
    services_.windows.draw(*plant);

    // Replacing the timer on each frame measures the quiet time from the latest one; while frames
    // keep coming, no rebuild starts.
    stopSettle(plant->id);
    auto* timer = new QTimer(&timers_);
    timer->setSingleShot(true);
    timer->setInterval(static_cast<int>(settle * 1000));
    const std::weak_ptr<Plant> weak = plant;
    QObject::connect(timer, &QTimer::timeout, &timers_, [this, weak] {
        if (const std::shared_ptr<Plant> p = weak.lock()) fix(p);
    });
    settleTimers_[plant->id] = timer;
    timer->start();
}

void Lati::fix(const std::shared_ptr<Plant>& plant) {
    stopSettle(plant->id);
    // A running animation has frames to come, and they start a settle timer again, so the rebuild
    // is left to that one.
    if (anim_.count(plant->id) || !wanted_.count(plant->id)) return;
    queued_[plant->id] = passage(*plant, Passage::morph(0.25));
    pump(plant);
}

// Progress is the frozen fraction if there is one, else elapsed time over the cycle's length: 3 s
// into a 10 s cycle is 0.3, so the clock is kept. From 1 on, `otherwise` applies.
Passage Lati::passage(const Plant& plant, Passage otherwise) const {
    const PlantClock& clock = plant.shown.clock;
    // A growth cycle still being animated keeps its clock; the turn joins it.
    const bool animating = clock.frozenProgress
                               ? *clock.frozenProgress < 1
                               : (services_.clock() - clock.cycleStart) / clock.cycleDuration < 1;
    return animating ? Passage::keep() : otherwise;
}

void Lati::pump(const std::shared_ptr<Plant>& plant) {
    const int64_t id = plant->id;
    if (busy_.count(id)) return;
    const auto queued = queued_.find(id);
    if (queued == queued_.end()) return;
    const Passage how = queued->second;
    // The request is taken out before the edit starts, so whatever is in queued_ when the edit
    // ends came later. The angle is read from wanted_ now, not when the request was queued, so the
    // newest one is built.
    queued_.erase(queued);
    const auto wanted = wanted_.find(id);
    if (wanted == wanted_.end()) return;
    const double angle = wanted->second;
    busy_.insert(id);
    // The edit changes only the plant, but the function it returns uses `this`, so it checks the
    // token first in case this object is gone by then.
    const std::weak_ptr<const void> alive = lifetime_.token();
    services_.scenes.modifyThen(plant, {.passage = how}, [this, plant, angle, alive] {
        GrowthModel& model = plant->growth.model;
        model.viewAngle = angle;
        model.castShadow(plant->growth.light, std::nullopt, true);
        return std::function<void()>([this, plant, angle, alive] {
            if (!alive.expired()) rebuilt(plant, angle);
        });
    });
}

// The scene of `angle` is installed: the plant comes to rest unless it turned on meanwhile.
void Lati::rebuilt(const std::shared_ptr<Plant>& plant, double angle) {
    const int64_t id = plant->id;
    busy_.erase(id);
    const auto wanted = wanted_.find(id);
    // The live angle is dropped only when the new scene shows the wanted one and nothing is moving
    // or waiting to settle. If 0.5 was built while 1.0 is now wanted, dropping it would make the
    // plant jump back. Exact comparison works because both values are copies of one double.
    if (wanted != wanted_.end() && wanted->second == angle && !anim_.count(id) && !settleTimers_.count(id))
        services_.windows.setLiveYaw(*plant, std::nullopt);
    plant->updateWear();
    if (queued_.count(id)) {
        pump(plant);
        return;
    }
    log(cFormat("%s: lato %.0f° (scena %.0f ms, %lld fotogrammi dal vivo)", plant->shownName().c_str(),
                degrees(angle), services_.scenes.sceneMs(), static_cast<long long>(liveFrames_)));
}

void Lati::flush() {
    // The ids are copied first because stopSettle() erases from settleTimers_, which would
    // invalidate an iterator of a loop over it.
    std::vector<int64_t> waiting;
    for (const auto& [id, timer] : settleTimers_) waiting.push_back(id);
    for (const int64_t id : waiting) {
        stopSettle(id);
        stopAnimation(id);
        const auto plants = services_.desk.plants();
        const auto it =
            std::find_if(plants.begin(), plants.end(), [&](const auto& p) { return p->id == id; });
        if (it == plants.end()) continue;
        const std::shared_ptr<Plant>& plant = *it;
        // A smooth turn cut short here jumps to its end angle, so the picture agrees with the
        // scene about to be built.
        if (const auto wanted = wanted_.find(id); wanted != wanted_.end())
            services_.windows.setLiveYaw(*plant, wanted->second);
        queued_[id] = passage(*plant, Passage::morph(0.25));
        pump(plant);
    }
    settleTimers_.clear();
}

void Lati::roomForTurning(Plant& plant) {
    if (!plant.shown.renderer3 || !plant.shown.renderer3->mesh()) return;
    const Plant3DMesh& mesh = *plant.shown.renderer3->mesh();
    // A reach of the full radius on both sides of the axis holds the plant at any yaw, so the
    // window need not grow frame by frame. With base.x 100 and radius 50, the reach is 58 and the
    // area spans x 42 to 158.
    const double reach = mesh.radiusXZ + 8;
    const Rect need{mesh.base.x - reach, mesh.boundsMin.y - 8, 2 * reach,
                    mesh.boundsMax.y - mesh.boundsMin.y + 16};
    if (!services_.windows.growWindow(plant, need)) return;
    if (GardenHooks* garden = services_.garden.open()) {
        garden->layout(plant, true);
    } else {
        services_.windows.layoutLayers(plant);
    }
}

void Lati::stopAnimation(int64_t id) {
    const auto it = anim_.find(id);
    if (it == anim_.end()) return;
    drop(it->second.timer);
    anim_.erase(it);
}

void Lati::stopSettle(int64_t id) {
    const auto it = settleTimers_.find(id);
    if (it == settleTimers_.end()) return;
    drop(it->second);
    settleTimers_.erase(it);
}

}  // namespace verdany
