/*
 * Checks the plants on a repeating timer and lets leafTimerStep() decide for each whether
 * something falls. drop() takes a petal from a blooming plant at once; otherwise it renders a leaf
 * on the work queue and returns to the main thread, where animate() hangs the picture in the
 * plant's window as a layer of its own. The random source, the windows and the layers are used on
 * the main thread only, so the queued job gets its scale and seed as copies.
 */
#include "desktop/leaf_fall.h"

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/flower_ground.h"
#include "desktop/garden_hooks.h"
#include "desktop/leaf_path.h"
#include "desktop/leaf_schedule.h"
#include "desktop/next_scene.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "platform/layer.h"
#include "platform/layer_host.h"
#include "platform/main_thread.h"
#include "platform/repeating_timer.h"
#include "platform/serial_queue.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

// Falls prefer 30 frames per second and accept 15 to 30.
constexpr FrameRateRange kFallRate{.minimum = 15, .maximum = 30, .preferred = 30};

}  // namespace

// random_ reads the seed from services_, not from the moved-from parameter, so services_ must stay
// declared before it.
LeafFall::LeafFall(Services services)
    : services_(std::move(services)),
      random_(services_.seed ? RandomSource(*services_.seed) : RandomSource::fromEntropy()) {
    if (!services_.after) services_.after = onMainThreadAfter;
}

LeafFall::~LeafFall() = default;

void LeafFall::start() {
    const double t = now();
    // A time already set is kept, even one in the past; the first tick then finds it due.
    for (const auto& plant : services_.desk.plants())
        if (plant->nextLeafFall == 0) plant->nextLeafFall = LeafSchedule::first(t, random_);
    startRepeatingTimer(&timerOwner_, 60, 15, [this] { tick(); });
}

void LeafFall::tick() {
    const double t = now();
    const bool gardening = services_.garden.open() != nullptr;
    const bool screenOn = !services_.time.screenOffSince();
    for (const auto& plant : services_.desk.plants()) {
        const LeafTimerStep step =
            leafTimerStep({.nextLeafFall = plant->nextLeafFall,
                           .gardening = gardening,
                           .screenOn = screenOn,
                           .windowShown = plant->shown.window && plant->shown.window->isVisible()},
                          t, random_);
        // The new time is stored whether or not drop() finds anything to let fall, so a plant
        // without leaves is not tried again every minute.
        plant->nextLeafFall = step.nextLeafFall;
        if (step.drop) drop(plant);
    }
}

void LeafFall::drop(const std::shared_ptr<Plant>& plant) {
    // tick() has checked this for its own calls, but drop() can also be called directly.
    if (services_.garden.open() || !plant->shown.window) {
        log(plant->shownName() + ": foglia che cade solo fuori dal giardinaggio");
        return;
    }
    // A blooming plant with no petal to give drops nothing; no leaf falls in its place.
    if (PetalDrop petal = services_.flowers.dropPetal(*plant); petal.blooming) {
        if (petal.petal) animate(*plant, *petal.petal);
        return;
    }
    const double scale = services_.windows.pixelScale();
    services_.work.async([this, alive = lifetime_.token(), plant, scale, seed = random_.seed()] {
        std::optional<LeafDropData> drop;
        const PlantGrowth& growth = plant->growth;
        const std::shared_ptr<const DrawState> drawn = endDrawState(growth);
        // A dead plant, or one without a draw state, leaves `drop` empty, and the main thread then
        // only logs that no leaf was found.
        if (!growth.model.dead && drawn) {
            // A renderer of the work queue's own draws the leaf with the queue's GPU context; the plant's
            // renderer and the main thread's context are never touched from here.
            if (const auto renderer = TreeRenderer::make(growth.model.species, growth.model.form())) {
                RandomSource pick(seed);
                drop = makeLeafDrop(*drawn, *renderer, scale, pick);
            }
        }
        // The token is tested before any member is used, because this object may be gone by the
        // time the rendering ends. The job holds the plant itself, so that one stays alive.
        onMainThread([this, alive, plant, drop = std::move(drop)] {
            if (alive.expired()) return;
            if (!drop) {
                log(plant->shownName() + ": nessuna foglia da far cadere");
                return;
            }
            animate(*plant, *drop);
        });
    });
}

void LeafFall::animate(Plant& plant, const LeafDropData& drop) {
    // Tested again because gardening may have begun or the window may have closed while the leaf
    // was being rendered.
    if (services_.garden.open() || !plant.shown.window || plant.shown.windowRect.isNull()) return;
    const Rect& view = plant.shown.windowRect;
    // The picture falls in the window's layers, whose points are desktop points less the window's origin.
    const double potFoot = plant.shown.base.y - plant.pot().height;
    // With the window at x 200, a box at x 250 that is 20 wide has its centre at 60 in the layer.
    // The side limits below are half the picture's width, so in a window 300 wide the centre stays
    // between 10 and 290 and the unturned picture isn't cut off.
    const Point centre{drop.box.x + drop.box.width / 2 - view.x, drop.box.y + drop.box.height / 2 - view.y};
    const LeafPath path = LeafPath::make({.from = centre,
                                          .ground = potFoot - view.y,
                                          .minX = drop.box.width / 2,
                                          .maxX = view.width - drop.box.width / 2,
                                          .leafAngle = drop.angle,
                                          .size = drop.size},
                                         random_);
    const double d = path.duration;

    std::vector<LayerValue> points;
    points.reserve(path.points.size());
    for (const Point& p : path.points) points.emplace_back(QPointF(p.x, p.y));
    std::vector<LayerValue> angles(path.angles.begin(), path.angles.end());

    auto layer = Layer::make();
    layer->setBounds({0, 0, drop.box.width, drop.box.height});
    layer->setContents(drop.image);
    layer->setContentsScale(drop.scale);
    // Its final state first: the animations show the fall, then it stays landed and faded.
    layer->setPosition({path.points.back().x, path.points.back().y});
    layer->setRotation(path.angles.back());
    layer->setOpacity(0);
    plant.shown.window->view->layers.root()->addSublayer(layer);
    layer->add("fall", {.property = LayerProperty::position,
                        .values = std::move(points),
                        .duration = d,
                        .frameRate = kFallRate});
    layer->add("swing", {.property = LayerProperty::rotation,
                         .values = std::move(angles),
                         .duration = d,
                         .frameRate = kFallRate});
    // Runs 3 s longer than the fall. For d = 27 the middle key is 29/30, so the picture stays
    // opaque until second 29 and fades out by second 30.
    layer->add("fade", {.property = LayerProperty::opacity,
                        .values = {1.0, 1.0, 0.0},
                        .keyTimes = {0, (d + 2) / (d + 3), 1},
                        .duration = d + 3,
                        .frameRate = kFallRate});
    // Box and pot foot are both in desktop points here, so the height needs no window offset.
    log(cFormat("%s: cade una foglia (%.0f pt, da %.0f pt d'altezza, %.0f s)", plant.shownName().c_str(),
                drop.size, drop.box.y + drop.box.height / 2 - potFoot, d));
    // The job holds the layer and nothing of this object, so it can still run after LeafFall is
    // gone.
    services_.after(d + 3.3, [layer] { layer->removeFromSuperlayer(); });
}

}  // namespace verdany
