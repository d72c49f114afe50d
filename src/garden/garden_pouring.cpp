/*
 * Runs the stream of the water and fertilizer tools, from the press of the button to the report of
 * what the plants took up. A press starts a timer whose steps hand the pour a fresh picture of the
 * desk, and the pour calls back with the amounts absorbed or leaked. Those amounts gather by plant
 * id until the press ends, by release or because the pointer may no longer pour, and are then
 * handed over. The timer outlives the press and stops once the stream has settled.
 */
#include "garden/garden_pouring.h"

#include <algorithm>
#include <chrono>

#include <QTimer>

#include "desktop/desk.h"
#include "desktop/plant.h"
#include "garden/garden.h"
#include "garden/garden_view.h"
#include "garden/poured_care.h"
#include "platform/layer.h"
#include "pots/root_ball.h"

namespace verdany {
namespace {

// Media time in seconds.
double mediaNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

GardenPouring::GardenPouring(GardenView& view, std::shared_ptr<Layer> content)
    : view_(view), content_(std::move(content)) {}

GardenPouring::~GardenPouring() {
    // The timer belongs to the view and its slot captures this object, so it must be stopped
    // before the object goes.
    stopTicking();
}

void GardenPouring::updateCareTool() {
    const std::optional<CareKind> care = toolCare(view_.tool());
    if (!care) {
        // A stream still falling finishes first; the step drops the pour once it has settled.
        if (pour_ && !ticking()) {
            pour_->remove();
            pour_.reset();
        }
        return;
    }
    if (pour_ && pour_->kind() == *care) return;
    if (pour_) pour_->remove();
    pour_ = std::make_unique<Pour>(Pour::Options{
        .kind = *care, .scale = view_.scale(), .parent = content_, .clock = mediaNow, .seed = seed_++});
    // A new pour takes its `away` state from the pointer at once instead of at the next move.
    placeTool();
}

bool GardenPouring::mayPour() const {
    return pour_ && view_.lastMouse() && toolCare(view_.tool()) == pour_->kind() &&
           !view_.pointerOverPanel() && !view_.carrying();
}

void GardenPouring::press() {
    if (!pour_) return;
    // Emptied before the stream starts, so that the hand-over counts this press alone. If the
    // pointer may not pour, `placeTool` ends the press again straight away with nothing to report.
    poured_.clear();
    pour_->pouring = true;
    placeTool();
    startTicking();
}

void GardenPouring::release() {
    // A pour already ended by `placeTool` is not pouring any more, so its amounts are not handed
    // over twice.
    if (!pour_ || !pour_->pouring) return;
    pour_->pouring = false;
    endPour();
}

void GardenPouring::placeTool() {
    if (!pour_) return;
    if (mayPour()) {
        pour_->away = false;
        return;
    }
    pour_->away = true;
    if (pour_->pouring) {
        pour_->pouring = false;
        endPour();
    }
}

void GardenPouring::startTicking() {
    if (timer_) return;
    lastTick_ = mediaNow();
    timer_ = new QTimer(&view_);
    timer_->setInterval(1000 / 60);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, &view_, [this] { tickPour(); });
    timer_->start();
}

void GardenPouring::stopTicking() {
    if (!timer_) return;
    timer_->stop();
    // `tickPour` stops the timer from inside the timer's own signal, so the deletion waits for the
    // event loop.
    timer_->deleteLater();
    timer_ = nullptr;
}

void GardenPouring::tickPour() {
    const double now = mediaNow();
    // A stalled main thread must not make the stream leap: after a pause of 0.3 s the step still
    // counts as 0.05 s.
    const double dt = std::min(now - lastTick_, 0.05);
    lastTick_ = now;
    Garden* garden = view_.garden;
    if (!pour_ || !garden) {
        stopTicking();
        return;
    }
    // The front plant first: a drop over two pots falls into the front one.
    std::vector<std::shared_ptr<Plant>> plants(garden->desk().plants().rbegin(),
                                               garden->desk().plants().rend());
    const bool chosen = toolCare(view_.tool()) == pour_->kind();
    PourWorld world{.pointer = chosen ? view_.lastMouse() : std::nullopt,
                    .zoom = view_.zoom(),
                    .pan = view_.pan(),
                    .floor = view_.floorY(),
                    .width = view_.screenSize().width};
    for (const auto& plant : plants) {
        const PotKind pot = plant->pot();
        const Point base = plant->shown.base;
        // The rim spans the pot's width around the base: a pot 40 wide at x 100 catches from 80 to
        // 120.
        world.rims.push_back({.y = base.y + 2, .min = base.x - pot.width / 2, .max = base.x + pot.width / 2});
        const PlantInfo& info = plant->info();
        if (info.potless) {
            world.leaks.push_back([pot, base](double from) { return bareLeakRoutes(pot, base, from); });
        } else if (info.potBroken) {
            world.leaks.push_back(view_.brokenLeaks(*plant));
        } else {
            // A whole pot still gets an empty entry, because rims, leaks and `plants` share one
            // index.
            world.leaks.push_back(nullptr);
        }
    }
    const bool water = pour_->kind() == CareKind::water;
    world.leaked = [this, &plants](size_t i, double amount) { poured_[plants[i]->id] += amount; };
    world.absorb = [this, &plants, garden, water](size_t i, double amount) {
        Plant& plant = *plants[i];
        PlantInfo info = plant.info();
        // `level` refers into the local copy `info`, so the change reaches the plant through
        // `setInfo` below.
        double& level = water ? info.water : info.nutrients;
        if (!absorbs(level, {.potless = info.potless, .broken = info.potBroken})) return false;
        level = raisedLevel(level, amount);
        plant.setInfo(info);
        poured_[plant.id] += amount;
        if (garden->desk().selectedID() != plant.id)
            garden->desk().select(plant.id);
        else
            garden->refresh();
        return true;
    };
    pour_->tick(dt, world);
    const int frame = pour_->cursorFrame(ToolCursors::count);
    if (frame != cursorFrame_) {
        cursorFrame_ = frame;
        view_.updateCursor();
    }
    if (!pour_->pouring && pour_->settled()) {
        stopTicking();
        if (!chosen) {
            pour_->remove();
            pour_.reset();
        }
    }
}

void GardenPouring::endPour() {
    Garden* garden = view_.garden;
    if (garden && pour_ && garden->services().poured) {
        const bool water = pour_->kind() == CareKind::water;
        for (const auto& [id, amount] : poured_) {
            // A plant removed during the press is no longer found by its id and is skipped.
            if (std::shared_ptr<Plant> plant = garden->desk().plant(id))
                garden->services().poured(plant, water, amount);
        }
    }
    poured_.clear();
}

}  // namespace verdany
