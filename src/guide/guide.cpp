/*
 * Leads a new user through placing a pot, planting, watering and moving a plant, with one bubble
 * per step. `go` enters a step and shows its bubble; from then on a tick every quarter of a second
 * looks at the desk, the garden and the hand, and calls `go` again once the user has done the
 * thing. The buttons also move the guide, to the next step or out of it. `start` must come first,
 * because it records which pots and plants were there before, and `finish` stops the ticks and
 * reports the end.
 */
#include "guide/guide.h"

#include <cassert>
#include <cmath>

#include <QTimer>

#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "garden/garden.h"
#include "garden/garden_drops.h"
#include "garden/garden_view.h"
#include "garden/gardening_mode.h"
#include "palette/palette.h"
#include "palette/palette_speed.h"
#include "palette/shelf_kind.h"
#include "palette/shelf_panel.h"
#include "panels/screen_frames.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "pots/pot_kind.h"

namespace verdany {
namespace {

// The tick's period, seconds.
constexpr double kTick = 0.25;

// A timer of the main loop, precise: its ticks count the seconds the steps wait.
std::shared_ptr<void> mainLoopTicks(double seconds, std::function<void()> tick) {
    // The returned pointer owns the timer, so dropping it stops the ticks; as a `shared_ptr<void>`
    // it still deletes a `QTimer`. It needs the event loop of the thread that calls this. 0.25
    // seconds become 250 milliseconds.
    auto timer = std::make_shared<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(std::lround(seconds * 1000)));
    QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
    timer->start();
    return timer;
}

}  // namespace

Guide::Guide(Services services) : services_(std::move(services)), bubble_(services_.stage) {
    // A `repeat` that came with the services is kept; the main loop's timer is the fallback.
    if (!services_.repeat) services_.repeat = mainLoopTicks;
}

Guide::~Guide() = default;

std::string Guide::name(Step step) {
    switch (step) {
        case Step::welcome:
            return "welcome";
        case Step::pot:
            return "pot";
        case Step::species:
            return "species";
        case Step::sprout:
            return "sprout";
        case Step::water:
            return "water";
        case Step::move:
            return "move";
        case Step::finish:
            return "finish";
        case Step::permission:
            return "permission";
        case Step::login:
            return "login";
        case Step::done:
            return "done";
    }
    // Reached just by a value outside the enumeration. Without a `default` case the compiler can
    // warn when a new step has no name.
    return "?";
}

void Guide::start() {
    assert(isMainThread());
    log("guida del primo avvio: inizio");
    potsAtStart_.clear();
    // The ids present now are what `newestNewPot` and `newPlant` compare against. Without them a
    // user's older pot or plant would complete a step at once.
    for (const EmptyPot& pot : services_.desk.emptyPots()) potsAtStart_.insert(pot.id);
    plantsAtStart_.clear();
    for (const auto& plant : services_.desk.plants()) plantsAtStart_.insert(plant->id);
    services_.time.setSpeed(PaletteSpeed::all()[0].index);
    go(Step::welcome);
    // The guide may have ended already (a garden that would not open); then nothing ticks.
    if (step_ != Step::done) timer_ = services_.repeat(kTick, whileAlive([this] { tick(); }));
}

void Guide::go(Step step) {
    // Step and clock are set before the step is entered, because entering can call `go` again:
    // water without a plant goes straight to finish. The inner call's step then stands, as nothing
    // after the switch changes it.
    step_ = step;
    waited_ = 0;
    log("guida: " + name(step));
    switch (step) {
        case Step::welcome:
            show(localized("Benvenuto in Verdany"),
                 localized("Qui crescono piante vere, sulla tua Scrivania, dietro le icone. Le annaffi, le "
                           "poti, le rinvasi: crescono giorno dopo giorno."),
                 {{.title = localized("Cominciamo"), .action = whileAlive([this] { go(Step::pot); })},
                  skipButton()},
                 GuideBubble::Place::screen(0.6), {.wide = true});
            break;
        case Step::pot:
            enterPot();
            break;
        case Step::species:
            enterSpecies();
            break;
        case Step::sprout:
            show(localized("Nel vaso"), localized("Mettilo nel vaso: un clic sul vaso."), {skipButton()},
                 GuideBubble::Place::screen(0.72), {});
            break;
        case Step::water:
            enterWater();
            break;
        case Step::move:
            enterMove();
            break;
        case Step::finish:
            enterFinish();
            break;
        case Step::permission:
            askPermission();
            break;
        case Step::login:
            askLogin();
            break;
        case Step::done:
            finish();
            break;
    }
}

void Guide::enterPot() {
    services_.gardening.startEditing();
    Garden* open = garden();
    // Without a garden the remaining steps have nothing to work on, so the guide ends here;
    // `start` sees `Step::done` and makes no timer.
    if (!open) {
        finish();
        return;
    }
    open->select(Tool::move);
    takePot(*open);
    show(localized("Il vaso"), localized("Posalo dove vuoi sulla Scrivania: un clic."), {skipButton()},
         GuideBubble::Place::screen(0.72), {});
}

void Guide::enterSpecies() {
    // The step can be entered again from sprout, when the shelf may still be open; it is then left
    // as it is.
    if (garden() && palette() && !speciesShelfOpen()) openSpeciesShelf();
    show(localized("La pianta"), localized("Scegli che cosa piantare e trascinalo nel vaso vuoto."),
         {skipButton()}, GuideBubble::Place::screen(0.72), {});
}

void Guide::enterWater() {
    Garden* open = garden();
    // The texts and ticks that follow need a plant and an open garden, so without either the guide
    // jumps to its closing words.
    if (!plant_ || !open) {
        go(Step::finish);
        return;
    }
    open->select(Tool::water);
    show(localized("Acqua"),
         localized("Tieni premuto sopra il vaso: l'acqua cade dall'annaffiatoio. La barra blu nella scheda "
                   "della pianta si riempie."),
         {skipButton()}, GuideBubble::Place::beside(potRect(*plant_)), {});
}

void Guide::enterMove() {
    Garden* open = garden();
    if (!plant_ || !open) {
        go(Step::finish);
        return;
    }
    open->select(Tool::move);
    // The starting point from which `tick` measures how far the plant has been moved.
    baseAtMove_ = plant_->shown.base;
    show(localized("Spostare la pianta"),
         localized("Con Sposta (già scelto) prendi la pianta dal vaso o dal tronco e trascinala dove vuoi: "
                   "il vaso viene con lei."),
         {skipButton()}, GuideBubble::Place::beside(potRect(*plant_)), {});
}

void Guide::enterFinish() {
    Rect by;
    // The bubble stands beside the palette when there is one. Otherwise an empty rectangle at the
    // middle of the main screen stands in for it: a screen from 0 with width 1920 gives {960, 600,
    // 0, 0}.
    if (Palette* shown = garden() ? palette() : nullptr) {
        by = screenRect(shown->desktopFrame());
    } else {
        const ScreenFrames screens = ScreenFrames::current();
        const double middle = screens.main ? screens.screens[*screens.main].frame.minX() +
                                                 screens.screens[*screens.main].frame.width / 2
                                           : 600;
        by = {middle, 600, 0, 0};
    }
    show(localized("Fatto!"),
         localized("Per tornare a curare le piante, clicca il piccolo albero nell'area di notifica del "
                   "pannello. Ora chiudi con Fine lavoro (il primo bottone della palette) o con Esc."),
         {skipButton()}, GuideBubble::Place::leftOf(by), {});
}

void Guide::tick() {
    assert(isMainThread());
    // Counted before the step is looked at, so the first tick of a step sees 0.25. A test for more
    // than 1 second first holds on the fifth tick, at 1.25.
    waited_ += kTick;
    Garden* open = garden();
    switch (step_) {
        // The ticks do not move these steps on.
        case Step::welcome:
        case Step::permission:
        case Step::login:
        case Step::done:
            break;
        case Step::pot:
        case Step::species:
        case Step::sprout:
            // Closing the garden before anything is planted skips the guide, while in the water,
            // move and finish steps it leads on to the permission step.
            if (!open) {
                skip();
            } else if (step_ == Step::pot) {
                tickPot(*open);
            } else if (step_ == Step::species) {
                tickSpecies(*open);
            } else {
                tickSprout(*open);
            }
            break;
        case Step::water:
            if (!open) {
                // The other way on needs a water level of 0.6 and more than a second, so that a
                // plant already that wet does not make the bubble vanish at once.
                go(Step::permission);
            } else if (plant_ && plant_->info().water >= 0.6 && waited_ > 1) {
                go(Step::move);
            }
            break;
        case Step::move:
            if (!open || !plant_) {
                go(Step::permission);
            } else if (std::hypot(plant_->shown.base.x - baseAtMove_.x,
                                  plant_->shown.base.y - baseAtMove_.y) > 40) {
                // The distance is a straight line in any direction: a shift of 30 by 30 is about
                // 42.4 and passes, 30 by 20 is about 36.1 and does not.
                go(Step::finish);
            }
            break;
        case Step::finish:
            if (!open) go(Step::permission);
            break;
    }
}

void Guide::tickPot(Garden& open) {
    // Looked at before the hand: once the pot is placed the hand may be empty too, and the other
    // branch would give the user a second pot.
    if (anyNewPot()) {
        go(Step::species);
    } else if (!open.view().drops().placing() && waited_ > 1) {
        // A pot dropped with Escape comes back, so that the step can always be done.
        takePot(open);
    }
}

void Guide::tickSpecies(Garden& open) {
    const std::optional<Holding>& hand = open.view().drops().placing();
    // The new plant is looked for first, since a quick drag can end between two ticks and the
    // species is then never seen in the hand.
    if (const std::shared_ptr<Plant> first = newPlant()) {
        firstSprout(first, open);
    } else if (hand && hand->species()) {
        go(Step::sprout);
    } else if (!speciesShelfOpen() && !hand && waited_ > 2) {
        // Restarts the wait, so a shelf that the user closes again stays closed for more than two
        // seconds before it is reopened.
        waited_ = 0;
        if (palette()) openSpeciesShelf();
    }
}

void Guide::tickSprout(Garden& open) {
    // Planting may empty the hand, so the plant has to be looked for first; otherwise the guide
    // would fall back to the species step for a tick.
    if (const std::shared_ptr<Plant> first = newPlant()) {
        firstSprout(first, open);
    } else if (!open.view().drops().placing()) {
        go(Step::species);
    }
}

void Guide::finish() {
    // Ticks, bubble and step are settled before `finished` runs, so the callback meets a guide
    // that has ended. The step is set here as well because `enterPot` calls this without going
    // through `go`.
    timer_.reset();
    bubble_.hide();
    step_ = Step::done;
    log("guida del primo avvio: fine");
    if (services_.finished) services_.finished();
}

// Shifts a rectangle from the desktop's own coordinates by the screen's origin and keeps its size:
// with a frame that begins at x 1920, an x of 100 becomes 2020.
Rect Guide::screenRect(const Rect& rect) const {
    const Rect frame = toScreenPoints(QRectF(services_.screen.shape().frame));
    return {rect.x + frame.minX(), rect.y + frame.minY(), rect.width, rect.height};
}

// The base is the middle of the pot's bottom edge. The rectangle leaves 4 points on either side
// and 2 below: a pot 60 wide and 50 high with its base at (200, 500) gives {166, 450, 68, 52}
// before the shift to the screen.
Rect Guide::potRect(const Plant& plant) const {
    const Point base = plant.shown.base;
    const PotKind pot = plant.pot();
    return screenRect({base.x - pot.width / 2 - 4, base.y - pot.height, pot.width + 8, pot.height + 2});
}

// The first plant in the desk's order whose id was not there at the start, or null; removing an
// older plant does not count as a change.
std::shared_ptr<Plant> Guide::newPlant() const {
    for (const auto& plant : services_.desk.plants()) {
        if (!plantsAtStart_.contains(plant->id)) return plant;
    }
    return nullptr;
}

bool Guide::anyNewPot() const {
    return newestNewPot().has_value();
}

std::optional<int64_t> Guide::newestNewPot() const {
    // Walked from the back, so the result is the newest pot as long as the desk lists its pots in
    // the order they were added.
    const auto pots = services_.desk.emptyPots();
    for (auto pot = pots.rbegin(); pot != pots.rend(); ++pot) {
        if (!potsAtStart_.contains(pot->id)) return pot->id;
    }
    return std::nullopt;
}

// Null when no garden is open. It is asked for anew at each use, since the user can close the
// garden between two ticks.
Garden* Guide::garden() const {
    return services_.gardening.garden();
}

Palette* Guide::palette() const {
    Garden* open = garden();
    // The application's garden always has a `Palette`; a garden made without one has none to show.
    return open ? dynamic_cast<Palette*>(open->palette()) : nullptr;
}

// False as well when there is no garden, no palette or no open shelf, so callers check for a
// palette before they try to open one.
bool Guide::speciesShelfOpen() const {
    Palette* shown = palette();
    return shown && shown->shelf() && shown->shelf()->kind() == ShelfKind::species;
}

void Guide::openSpeciesShelf() {
    if (Palette* shown = palette()) shown->openShelf(ShelfKind::species);
}

void Guide::emptyHand(Garden& open) {
    GardenView& view = open.view();
    // The hand is emptied first, so that the ghost and the cursor are then updated for a hand that
    // holds nothing.
    view.drops().dropFromHand();
    view.drops().updateGhost();
    view.updateCursor();
}

void Guide::takePot(Garden& open) {
    open.startPlacing(Holding::pot(PotKind::starter()));
}

void Guide::show(const std::string& title, const std::string& text, std::vector<GuideBubble::Button> buttons,
                 GuideBubble::Place at, GuideBubble::Style style) {
    bubble_.show(title, text, std::move(buttons), at, style);
}

GuideBubble::Button Guide::skipButton() {
    return {.title = localized("Salta la guida"), .action = whileAlive([this] { skip(); })};
}

// Wraps a callback that captures `this` and may be kept by a timer, a button or a delayed job. The
// token is tested at the moment of the call, so a callback left over after the guide is destroyed
// does nothing.
std::function<void()> Guide::whileAlive(std::function<void()> body) {
    return [alive = lifetime_.token(), body = std::move(body)] {
        if (alive.lock()) body();
    };
}

// The job runs whatever step the guide has reached by then; one that belongs to a single step has
// to check `step_` itself.
void Guide::runLater(double seconds, std::function<void()> job) {
    if (services_.later) {
        services_.later(seconds, whileAlive(std::move(job)));
    } else {
        onMainThreadAfter(seconds, whileAlive(std::move(job)));
    }
}

}  // namespace verdany
