#include "garden/garden_undo.h"

#include <algorithm>
#include <cmath>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/scene_updater.h"
#include "garden/undo_stack.h"
#include "platform/serial_queue.h"
#include "render/draw_state.h"

namespace verdany {
namespace {

// A cut comes back quickly; a plant that moves back travels a little longer.
constexpr double kCutMorph = 0.6;
constexpr double kMoveMorph = 1.5;

// The way back; a zero stays +0, so that the log never shows "-0".
Point opposite(Point by) {
    return {0 - by.x, 0 - by.y};
}

}  // namespace

Passage undoPassage(double progress, int64_t pending, double seconds) {
    if (progress < 1 || pending > 0) return Passage::keep();
    return Passage::morph(seconds);
}

GardenUndo::GardenUndo(Services services) : services_(std::move(services)) {}

void GardenUndo::undoLast() {
    if (std::optional<GardenAction> last = services_.stack.pop()) undo(*last);
}

void GardenUndo::undo(const GardenAction& action) {
    std::visit([this](const auto& value) { revert(value); }, action.value);
}

Passage GardenUndo::passageFor(const Plant& plant, double seconds) const {
    return undoPassage(plant.shown.clock.progress(services_.clock()), services_.jobs.count(), seconds);
}

void GardenUndo::revert(const GardenAction::Cut& cut) {
    std::shared_ptr<Plant> plant = services_.desk.plant(cut.plant);
    if (!plant) return;
    if (services_.withdrawPieces) services_.withdrawPieces(cut.pieces);
    const Passage passage = passageFor(*plant, kCutMorph);
    const bool keep = passage == Passage::keep();
    SerialQueue& history = services_.history;
    services_.scenes.modify(
        plant, {.message = "annulla taglio", .passage = passage},
        [this, plant, snapshot = cut.snapshot, start = cut.start, keep, &history, records = cut.history] {
            plant->growth.model.restore(snapshot);
            if (keep && start && start->value) plant->growth.prevDrawn = start->value;
            recordHistory(services_.work, plant, HistoryKind::saved);
            // The restored model is saved before the cut's records go, so that a
            // stop between the two never leaves the cut in the snapshot alone. The
            // cut's own records were queued on the history queue before this.
            history.async([plant, records] {
                if (records) plant->history->writer.remove(records->value);
                plant->history->last.reset();
            });
        });
}

void GardenUndo::moveBack(const std::shared_ptr<Plant>& plant, Point back, const std::string& message,
                          std::function<void()> first) {
    const SharedLight::Inputs inputs = services_.lightInputs();
    std::vector<std::shared_ptr<Plant>> plants(services_.desk.plants().begin(),
                                               services_.desk.plants().end());
    const Size screen = services_.screen.size();
    const double top = services_.screen.topBar();
    services_.scenes.modify(
        plant,
        {.message = message,
         .passage = passageFor(*plant, kMoveMorph),
         .resize = true,
         .remap = [back](const std::shared_ptr<const DrawState>& state) -> std::shared_ptr<const DrawState> {
             return state ? state->translated(back) : state;
         }},
        [plant, back, inputs, plants = std::move(plants), screen, top, first = std::move(first)] {
            if (first) first();
            plant->growth.model.translate(back);
            SharedLight::apply(*plant, inputs);
            SharedLight::refresh(plants, screen, top);
        });
    plant->shown.viewRect = Rect::null();
}

void GardenUndo::revert(const GardenAction::Move& move) {
    std::shared_ptr<Plant> plant = services_.desk.plant(move.plant);
    if (!plant) return;
    const Point back = opposite(move.by);
    moveBack(plant, back, cFormat("pianta spostata di %.0f, %.0f", back.x, back.y), nullptr);
}

void GardenUndo::revert(const GardenAction::TakeOut& takeOut) {
    std::shared_ptr<Plant> plant = services_.desk.plant(takeOut.plant);
    if (plant && services_.putAside) services_.putAside(plant);
}

void GardenUndo::revert(const GardenAction::PlacePot& place) {
    removePot(place.pot);
}

void GardenUndo::revert(const GardenAction::MovePot& move) {
    movePot(move.pot, opposite(move.by));
}

void GardenUndo::revert(const GardenAction::PlantSprout& planted) {
    if (std::shared_ptr<Plant> plant = services_.desk.plant(planted.plant)) {
        if (services_.removePlant) services_.removePlant(plant);
        if (services_.deleteFolder) services_.deleteFolder(plant);
    }
    restorePot(planted.pot);
}

void GardenUndo::revert(const GardenAction::RemovePot& removed) {
    restorePot(removed.pot);
}

void GardenUndo::revert(const GardenAction::Unpot& unpot) {
    if (unpot.pot) removePot(*unpot.pot);
    std::shared_ptr<Plant> plant = services_.desk.plant(unpot.plant);
    if (!plant) return;
    PlantInfo info = plant->info();
    info.potless = false;
    plant->setInfo(info);
    services_.scenes.modifyQuiet(plant, "annulla: di nuovo nel vaso", [plant, state = unpot.state] {
        if (state && state->value) plant->growth.model.restorePot(*state->value);
    });
    services_.saveIndex();
}

void GardenUndo::revert(const GardenAction::Repot& repot) {
    std::shared_ptr<Plant> plant = services_.desk.plant(repot.plant);
    if (!plant) return;
    plant->setPot(PotKind::find(repot.from).value_or(PotKind::standard()));
    moveBack(plant, opposite(repot.by), "annulla rinvaso", [plant, state = repot.state] {
        if (state && state->value) plant->growth.model.restorePot(*state->value);
    });
    if (repot.pot) restorePot(*repot.pot);
}

void GardenUndo::revert(const GardenAction::Group& group) {
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) undo(*it);
}

void GardenUndo::restorePot(const PlantIndex::PotEntry& entry) {
    const PotKind kind = PotKind::find(entry.kind).value_or(PotKind::standard());
    const Size screen = services_.screen.size();
    // The bounds are kept in order on a screen too small for the margins, so the clamp never inverts.
    const double maxX = std::max(40.0, screen.width - 40);
    const double maxY = std::max(Desk::lowestBase, screen.height - 120);
    const Point base{std::round(std::clamp(entry.x, 40.0, maxX)),
                     std::round(std::clamp(entry.y, Desk::lowestBase, maxY))};
    Desk& desk = services_.desk;
    std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
    pots.push_back({.id = entry.id, .kind = kind, .base = base});
    desk.setNumbering(desk.nextID(), std::max(desk.nextPotID(), entry.id + 1));
    desk.setEmptyPots(std::move(pots));
    log(cFormat("vaso vuoto %lld (%s) a %.0f, %.0f", static_cast<long long>(entry.id), kind.name.c_str(),
                base.x, base.y));
    services_.saveIndex();
}

void GardenUndo::removePot(int64_t id) {
    Desk& desk = services_.desk;
    std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
    if (std::erase_if(pots, [id](const EmptyPot& pot) { return pot.id == id; }) == 0) return;
    desk.setEmptyPots(std::move(pots));
    services_.stack.forgetPot(id);
    log(cFormat("vaso vuoto %lld tolto dalla Scrivania", static_cast<long long>(id)));
    services_.saveIndex();
}

void GardenUndo::movePot(int64_t id, Point by) {
    Desk& desk = services_.desk;
    std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
    auto pot = std::find_if(pots.begin(), pots.end(), [id](const EmptyPot& p) { return p.id == id; });
    if (pot == pots.end()) return;
    pot->base = {pot->base.x + by.x, pot->base.y + by.y};
    pot->dragOffset = {0, 0};
    desk.setEmptyPots(std::move(pots));
    log(cFormat("vaso vuoto %lld spostato di %.0f, %.0f", static_cast<long long>(id), by.x, by.y));
    services_.saveIndex();
}

}  // namespace verdany
