/*
 * Finds the given plant on the desk, starts its animation and removes it when the time is up. The
 * garden's layer is preferred, then the plant's own window; with neither, the removal still
 * follows after the same delay. Layer, window and timer share one duration, so the plant goes as
 * its fade ends.
 */
#include "gifts/gift_fly_away.h"

#include <algorithm>

#include <QPropertyAnimation>

#include "base/log.h"
#include "base/log_text.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "desktop/plant_removal.h"
#include "garden/garden.h"
#include "garden/garden_plant_layers.h"
#include "garden/gardening_mode.h"
#include "platform/layer.h"
#include "platform/layer_animation.h"
#include "platform/main_thread.h"

namespace verdany {
namespace {

// The garden layer of the plant shrinks to 15 % about its base's middle while that rises to 80 % of its
// height, and fades.
void flyLayer(Layer& layer) {
    const double w = layer.bounds().width();
    const double h = layer.bounds().height();
    // Moves the base's middle to the origin, shrinks there, then moves it up. For a layer 100 wide
    // and 200 high, the base's middle (50, 0) goes to (0, 0) and ends at (50, 160).
    const LayerTransform target = LayerTransform::translation(-w * 0.5, 0)
                                      .then(LayerTransform::scale(0.15, 0.15))
                                      .then(LayerTransform::translation(w * 0.5, h * 0.8));
    LayerAnimation group{.duration = GiftFlyAway::seconds, .easing = Easing::easeIn};
    group.members = {
        {.property = LayerProperty::transform,
         .from = layer.transform(),
         .to = target,
         .duration = GiftFlyAway::seconds},
        {.property = LayerProperty::opacity, .from = 1.0, .to = 0.0, .duration = GiftFlyAway::seconds}};
    // Set only after the animation has taken its starting transform from the layer.
    layer.setTransform(target);
    layer.setOpacity(0);
    layer.add("regalo", std::move(group));
}

// The plant's window rises by 80 % of its height and fades.
void flyWindow(QWidget& window) {
    const int ms = static_cast<int>(GiftFlyAway::seconds * 1000);
    // The window is the animation's parent, so closing it early also ends the animation. No start
    // value is given: Qt then starts from the current position.
    auto* rise = new QPropertyAnimation(&window, "pos", &window);
    rise->setDuration(ms);
    rise->setEasingCurve(QEasingCurve::InQuad);
    // Screen y grows downwards, so subtracting raises the window.
    rise->setEndValue(window.pos() - QPoint(0, static_cast<int>(window.height() * 0.8)));
    rise->start(QAbstractAnimation::DeleteWhenStopped);
    auto* fade = new QPropertyAnimation(&window, "windowOpacity", &window);
    fade->setDuration(ms);
    fade->setEasingCurve(QEasingCurve::InQuad);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

void GiftFlyAway::flyAway(const std::string& uid) {
    const auto plants = services_.desk.plants();
    const auto found =
        std::find_if(plants.begin(), plants.end(), [&uid](const auto& p) { return p->uid == uid; });
    // Not on the desk, so there is no history object to pass on and nothing to wait for.
    if (found == plants.end()) {
        services_.removal.deleteFolder(uid, nullptr);
        if (services_.gardening.garden() && services_.reloadShelf) services_.reloadShelf();
        return;
    }
    const std::shared_ptr<Plant> plant = *found;
    Garden* garden = services_.gardening.garden();
    GardenPlantLayers* layers = garden ? garden->layers(*plant) : nullptr;
    if (layers && layers->container) {
        flyLayer(*layers->container);
    } else if (plant->shown.window) {
        flyWindow(*plant->shown.window);
    }
    log(escapeControls(plant->shownName()) + " regalata: vola via");
    // The captured pointer keeps the plant alive through the delay. If this object is destroyed
    // first, the token has expired and the job returns before touching `services_`.
    onMainThreadAfter(seconds, [this, alive = lifetime_.token(), plant] {
        if (!alive.lock()) return;
        // The plant may have left the desk during the delay; its folder is deleted in either case.
        if (services_.desk.contains(plant)) services_.removal.remove(*plant);
        services_.removal.deleteFolder(plant->uid, plant->history);
    });
}

}  // namespace verdany
