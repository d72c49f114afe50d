/*
 * Carries changes of icons, sun, weights, plant size and screen to the plants on the desk. A
 * change is stored first, then its inputs are gathered on the main thread and copied into a job
 * for the work queue, and the scene updater is asked for an edit of each plant. Icon readings wait
 * on a queue of their own and come back to the main thread, where new places start the same light
 * change. A changed screen goes through pushing plants and pots inside, rescaling and, if the
 * icons are in use, a new reading.
 */
#include "desktop/desktop_light.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_icon_source.h"
#include "desktop/garden_hooks.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/prefs.h"
#include "desktop/scene_updater.h"
#include "platform/main_thread.h"
#include "platform/settings.h"
#include "render/draw_state.h"

namespace verdany {
namespace {

// Copies the shared pointers, so that a job on the work queue keeps its plants alive and does not
// walk the desk's list while the main thread changes it.
std::vector<std::shared_ptr<Plant>> snapshotOf(const Desk& desk) {
    const std::span<const std::shared_ptr<Plant>> plants = desk.plants();
    return {plants.begin(), plants.end()};
}

// The comparisons are strict: a rectangle that only touches an edge, such as one ending at x 0,
// does not count, nor does an empty one.
bool meets(const Rect& r, Size screen) {
    return r.width > 0 && r.height > 0 && r.maxX() > 0 && r.minX() < screen.width && r.maxY() > 0 &&
           r.minY() < screen.height;
}

}  // namespace

DesktopLight::DesktopLight(Services services) : services_(std::move(services)) {}

DesktopLight::~DesktopLight() {
    // A reading still waiting on a helper ends it, so the icon queue stops at once.
    cancel_->store(true);
}

void DesktopLight::announce(const std::function<void()>& handler) const {
    if (handler) handler();
}

// Gathers by value what a light pass takes from the settings, the screen and the icons, so that
// the pass need not reach for them from the work queue. Before the first good reading `icons`
// stays as constructed.
SharedLight::Inputs DesktopLight::lightInputs() const {
    const DesktopScreen& screen = services_.screen;
    SharedLight::Inputs inputs;
    inputs.screen = screen.size();
    // Global desktop points start at the first screen's lower left corner, so its frame begins at
    // 0, 0.
    if (icons_) inputs.icons = icons_->rects(Rect{0, 0, screen.size().width, screen.size().height});
    inputs.iconLight = services_.settings.get(Prefs::iconLight);
    // Taken afresh from the screen, not from the stored top bar.
    inputs.top = screen.screen() ? ScreenShape::of(*screen.screen()).topBar : screen.topBar();
    inputs.sun = services_.settings.get(sunSetting);
    inputs.weights = SharedLight::weights(services_.settings);
    return inputs;
}

double DesktopLight::plantScale() const {
    // A screen 1440 points high gives the stored size itself; one of 1080 with size 1.2 gives 0.75
    // × 1.2 = 0.9.
    return services_.screen.size().height / 1440 * services_.settings.get(Prefs::plantSize);
}

void DesktopLight::lightAtLaunch() {
    // The captures are evaluated here, on the main thread; only the body runs on the queue.
    services_.work.async([inputs = lightInputs(), plants = snapshotOf(services_.desk),
                          screen = services_.screen.size(), top = services_.screen.topBar()] {
        for (const auto& plant : plants) SharedLight::apply(*plant, inputs);
        SharedLight::share(plants, screen, top, inputs.weights);
    });
}

void DesktopLight::lightNewPlant(const std::shared_ptr<Plant>& plant) {
    services_.work.async([inputs = lightInputs(), plant, plants = snapshotOf(services_.desk),
                          screen = services_.screen.size(), top = services_.screen.topBar()] {
        // Only the new plant is lit by itself; the others feel it through the pass over all
        // plants.
        SharedLight::apply(*plant, inputs);
        SharedLight::refresh(plants, screen, top, inputs.weights);
    });
}

void DesktopLight::lightAfterRemoval() {
    // The remaining plants are not lit by themselves again, so the weights are enough and the full
    // inputs are not gathered.
    services_.work.async([plants = snapshotOf(services_.desk), screen = services_.screen.size(),
                          top = services_.screen.topBar(),
                          weights = SharedLight::weights(services_.settings)] {
        SharedLight::refresh(plants, screen, top, weights);
    });
}

Passage DesktopLight::settlePassage(const Plant& plant) const {
    // Below 1 the plant is still on its way through a passage, and that passage keeps its clock.
    if (plant.shown.clock.progress(services_.clock()) < 1) return Passage::keep();
    // Every edit queued before counts as pending, so in a pass over all plants only the first can morph.
    return services_.jobs.count() <= 0 ? Passage::morph(settleSeconds) : Passage::keep();
}

void DesktopLight::settingsEdit(const std::shared_ptr<Plant>& plant) {
    // No model change goes with this edit: the callers have already queued the pass that changes
    // the light.
    services_.scenes.modifyThen(plant, {.passage = settlePassage(*plant)}, nullptr);
}

void DesktopLight::changedLight(const std::string& reason) {
    // One snapshot serves both the pass and the edits, so that they cover the same plants.
    std::vector<std::shared_ptr<Plant>> plants = snapshotOf(services_.desk);
    services_.work.async(
        [inputs = lightInputs(), plants, screen = services_.screen.size(), top = services_.screen.topBar()] {
            for (const auto& plant : plants) SharedLight::apply(*plant, inputs);
            SharedLight::refresh(plants, screen, top, inputs.weights);
        });
    for (const auto& plant : plants) settingsEdit(plant);
    log(reason);
}

void DesktopLight::setSun(const std::string& sun) {
    // Stored first, because `changedLight` gathers its inputs from the settings.
    services_.settings.set(sunSetting, sun);
    changedLight("sole: " + sun);
}

void DesktopLight::setIconLight(double light) {
    services_.settings.set(Prefs::iconLight, light);
    changedLight(cFormat("luce delle icone %.2f", light));
}

void DesktopLight::setShared(std::optional<double> shade, std::optional<double> space,
                             std::optional<double> quota) {
    if (shade) services_.settings.set(Prefs::foreignShade, *shade);
    if (space) services_.settings.set(Prefs::foreignSpace, *space);
    if (quota) services_.settings.set(Prefs::quota, *quota);
    // Read back after the writes, so that a weight left absent enters both the pass and the log
    // with its stored value.
    const SharedLight::Weights stored = SharedLight::weights(services_.settings);
    std::vector<std::shared_ptr<Plant>> plants = snapshotOf(services_.desk);
    services_.work.async([stored, plants, screen = services_.screen.size(), top = services_.screen.topBar()] {
        // Only the weights have changed, so the plants are not lit one by one before the pass over
        // all of them.
        SharedLight::refresh(plants, screen, top, stored);
    });
    for (const auto& plant : plants) settingsEdit(plant);
    log(cFormat("luce comune: ombra altrui %.2f, spazio altrui %.2f, quota %.2f", stored.light.foreignShade,
                stored.light.foreignSpace, stored.quota));
}

void DesktopLight::setPlantSize(double size) {
    if (size == services_.settings.get(Prefs::plantSize)) return;
    // `plantScale` reads the stored size, so it must be stored before the rescale.
    services_.settings.set(Prefs::plantSize, size);
    rescalePlants(cFormat("taglia %.2f", size));
}

void DesktopLight::rescalePlants(const std::string& reason) {
    const double scale = plantScale();
    log(cFormat("%s: scala %.2f", reason.c_str(), scale));
    std::vector<std::shared_ptr<Plant>> plants = snapshotOf(services_.desk);
    services_.work.async([inputs = lightInputs(), plants, scale, screen = services_.screen.size(),
                          top = services_.screen.topBar()] {
        for (const auto& plant : plants) {
            // The scale and a new field with cells to match come before `apply`, which would
            // otherwise light a field about to be thrown away. At scale 0.75 a cell is 6 points
            // wide.
            plant->growth.model.setScale(scale);
            plant->growth.light = LightField(screen, scale * Desk::lightCell);
            SharedLight::apply(*plant, inputs);
        }
        SharedLight::share(plants, screen, top, inputs.weights);
    });
    // The edit counts each plant's job itself, once: a second count would never be taken back and would
    // stop growth for good.
    for (const auto& plant : plants)
        services_.scenes.modifyThen(
            plant, {.passage = Passage::morph(rescaleSeconds), .newRenderer = true, .resize = true}, nullptr);
}

void DesktopLight::pushInside(const std::shared_ptr<Plant>& plant) {
    const Size size = services_.screen.size();
    const Point base = plant->shown.base;
    // Neither part of `d` is ever positive: on a screen 1920 wide the limit is 1880, so a base at
    // 1900 moves by -20 and one at 500 by 0. The left and bottom need no check here, since the
    // origin lies in that corner.
    const Point d{std::min(base.x, size.width - rightMargin) - base.x,
                  std::min(base.y, size.height - topMargin) - base.y};
    // An exact test is enough: within the limits std::min returns the base's own value and the
    // difference is exactly zero.
    if (d.x == 0 && d.y == 0) return;
    services_.scenes.modify(
        plant,
        {.message = "pianta spinta dentro lo schermo",
         .passage = settlePassage(*plant),
         .resize = true,
         .remap = [d](const std::shared_ptr<const DrawState>& state) -> std::shared_ptr<const DrawState> {
             // The drawn state moves by the same `d` as the model below, so that picture and
             // growth stay together; a null state is passed on as it is.
             return state ? state->translated(d) : state;
         },
         .moves = true},
        [d, plant, inputs = lightInputs(), plants = snapshotOf(services_.desk), size,
         top = services_.screen.topBar()] {
            // Moved before the light is applied, so that the plant is lit at its new place.
            plant->growth.model.translate(d);
            SharedLight::apply(*plant, inputs);
            SharedLight::refresh(plants, size, top, inputs.weights);
        });
}

void DesktopLight::pushPotsInside() {
    const Size size = services_.screen.size();
    // The desk hands out its pots as a read-only span, so a copy is changed and given back in one
    // piece, and only if some pot moved.
    std::vector<EmptyPot> pots(services_.desk.emptyPots().begin(), services_.desk.emptyPots().end());
    bool moved = false;
    for (EmptyPot& pot : pots) {
        const Point d{std::min(pot.base.x, size.width - rightMargin) - pot.base.x,
                      std::min(pot.base.y, size.height - topMargin) - pot.base.y};
        if (d.x == 0 && d.y == 0) continue;
        pot.base = {pot.base.x + d.x, pot.base.y + d.y};
        pot.dragOffset = {0, 0};
        log(cFormat("vaso vuoto %lld spostato di %.0f, %.0f", static_cast<long long>(pot.id), d.x, d.y));
        moved = true;
    }
    if (!moved) return;
    services_.desk.setEmptyPots(std::move(pots));
    announce(onEmptyPotsMoved);
}

void DesktopLight::screenChanged() {
    // A call before the plants are loaded or while the screen sleeps leaves the stored shape
    // alone, so a later call still finds the difference.
    if (!services_.plantsLoaded() || services_.time.screenAsleep()) return;
    const std::optional<FirstScreen> first = services_.firstScreen();
    if (!first) return;
    DesktopScreen& screen = services_.screen;
    const ScreenShape old = screen.shape();
    if (first->shape == old) return;

    const Size before = screen.size();
    log(cFormat("schermo cambiato: %.0f×%.0f → %.0f×%.0f pt", before.width, before.height,
                static_cast<double>(first->shape.frame.width()),
                static_cast<double>(first->shape.frame.height())));
    if (services_.garden.open()) announce(onEndGardening);
    // The pushes and the rescale below take size and light inputs from `screen`, so the new shape
    // must be in use before them.
    screen.use(first->screen, first->shape);

    for (const auto& plant : snapshotOf(services_.desk)) pushInside(plant);
    pushPotsInside();
    rescalePlants("schermo cambiato");
    // The centres were measured from the former first screen's frame, so a new reading is needed
    // to place them on this one.
    if (services_.settings.get(Prefs::finderIcons)) readIcons();
}

void DesktopLight::readIcons() {
    // The flag stays up until `iconsRead` has the result; a call in between is dropped, not kept
    // for later.
    if (readingIcons_) return;
    readingIcons_ = true;
    iconStatus_ = "Lettura dal file manager…";
    announce(onIconStatusChanged);

    std::shared_ptr<DesktopIconSource> source = services_.iconSource();
    // The name is looked at before the source is moved into the request; it is logged only when it
    // differs from the last one asked.
    if (source->name() != lastSourceName_) {
        lastSourceName_ = source->name();
        log("icone della Scrivania da: " + lastSourceName_);
    }
    DesktopIcons::read(iconQueue_,
                       {.source = std::move(source),
                        .firstScreen = DesktopCoordinates(services_.screen.shape().frame),
                        .clock = services_.clock,
                        .cancel = cancel_},
                       [this, alive = lifetime_.token()](DesktopIcons::Result result) {
                           // The token expires with this object, so a result that comes later does
                           // not touch `this`.
                           if (alive.expired()) return;
                           iconsRead(std::move(result));
                       });
}

void DesktopLight::readIconsOlderThan(double seconds) {
    // With `seconds` 60, a reading dated 100 still serves at 160 and is renewed just after.
    if (!icons_ || services_.clock() - icons_->date > seconds) readIcons();
}

void DesktopLight::iconsRead(DesktopIcons::Result result) {
    readingIcons_ = false;
    // A failure leaves `icons_` and its date alone: the plants keep the light of the last good
    // reading, and its age still decides when `readIconsOlderThan` reads again.
    if (const auto* failure = std::get_if<DesktopIcons::Failure>(&result)) {
        iconStatus_ =
            "icone: " + failure->description + " (alle " + services_.clockText(services_.clock()) + ")";
        log("lettura icone fallita: " + failure->description);
        announce(onIconStatusChanged);
        return;
    }
    // The former reading is set aside for the comparison, and the new one must be in `icons_`
    // before `changedLight` gathers its inputs. Centres compare in order, so the same places
    // listed in another order count as changed.
    std::optional<DesktopIcons> former = std::move(icons_);
    icons_ = std::get<DesktopIcons>(std::move(result));
    const Size size = services_.screen.size();
    int64_t here = 0;
    // An icon counts as here when part of its rectangle, label included, lies on the plants'
    // screen; the total also takes in those on other screens.
    for (const Rect& r : icons_->rects(Rect{0, 0, size.width, size.height}))
        if (meets(r, size)) ++here;
    iconStatus_ = cFormat("%lld icone (%lld su questo schermo), %.2f s, alle %s",
                          static_cast<long long>(icons_->centers.size()), static_cast<long long>(here),
                          icons_->seconds, services_.clockText(icons_->date).c_str());
    // Only the places count: other icon or label sizes alone do not light the plants anew.
    if (!former || former->centers != icons_->centers)
        changedLight(cFormat("icone lette: %lld", static_cast<long long>(icons_->centers.size())));
    announce(onIconStatusChanged);
}

}  // namespace verdany
