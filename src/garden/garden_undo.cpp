/*
 * Turns a recorded garden action back into the state before it, with one `revert` overload per
 * kind of action. Plants are looked up again by id, because an action may outlive its plant.
 * Changes to a plant's model go through the scene updater or the pot operations, while empty pots
 * are put back into the desk's own list. A group runs its members backwards through the same
 * dispatch.
 */
#include "garden/garden_undo.h"

#include <algorithm>
#include <cmath>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/next_scene.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/scene_updater.h"
#include "garden/pot_operations.h"
#include "garden/undo_stack.h"
#include "platform/serial_queue.h"

namespace verdany {
namespace {

// A cut comes back quickly.
constexpr double kCutMorph = 0.6;

// The way back; a zero stays +0, so that the log never shows "-0".
Point opposite(Point by) {
    return {0 - by.x, 0 - by.y};
}

}  // namespace

Passage undoPassage(double progress, int64_t pending, double seconds) {
    // A plant at progress 0.4 keeps its animation, and so does a finished one with a job pending;
    // progress 1 with none pending morphs.
    if (progress < 1 || pending > 0) return Passage::keep();
    return Passage::morph(seconds);
}

GardenUndo::GardenUndo(Services services) : services_(std::move(services)) {}

void GardenUndo::undoLast() {
    // The entry leaves the stack before it is reverted, so an action whose plant is gone is used
    // up too.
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
    // Decided once, before the edit is queued, so that the passage and the edit below agree on it.
    const bool keep = passage == Passage::keep();
    SerialQueue& history = services_.history;
    services_.scenes.modify(
        plant, {.message = "annulla taglio", .passage = passage},
        [this, plant, snapshot = cut.snapshot, start = cut.start, keep, &history, records = cut.history] {
            plant->growth.model.restore(snapshot);
            restoreEnds(plant->growth);
            // The running animation goes on towards the restored model, so its starting drawing
            // must be the one recorded with the cut.
            if (keep && start && start->value) plant->growth.prevDrawn = start->value;
            recordHistory(services_.work, plant, HistoryKind::saved);
            // The restored model is saved before the cut's records go, so that a
            // stop between the two never leaves the cut in the snapshot alone. The
            // cut's own records were queued on the history queue before this.
            history.async([plant, records] {
                if (records) plant->history->writer.remove(records->value);
                // The last record is forgotten on the history queue as well, in order with the
                // writes queued there.
                plant->history->last.reset();
            });
        });
}

void GardenUndo::revert(const GardenAction::Move& move) {
    std::shared_ptr<Plant> plant = services_.desk.plant(move.plant);
    if (!plant) return;
    const Point back = opposite(move.by);
    services_.pots.move(plant, back, {.event = cFormat("pianta spostata di %.0f, %.0f", back.x, back.y)});
}

void GardenUndo::revert(const GardenAction::TakeOut& takeOut) {
    std::shared_ptr<Plant> plant = services_.desk.plant(takeOut.plant);
    if (plant && services_.putAside) services_.putAside(plant);
}

void GardenUndo::revert(const GardenAction::PlacePot& place) {
    services_.pots.removePot(place.pot, false);
}

void GardenUndo::revert(const GardenAction::MovePot& move) {
    services_.pots.movePot(move.pot, opposite(move.by), false);
}

void GardenUndo::revert(const GardenAction::PlantSprout& planted) {
    if (std::shared_ptr<Plant> plant = services_.desk.plant(planted.plant)) {
        // The plant leaves the desktop before its folder is deleted. Its pot comes back below even
        // when the plant is already gone.
        if (services_.removePlant) services_.removePlant(plant);
        if (services_.deleteFolder) services_.deleteFolder(plant);
    }
    restorePot(planted.pot);
}

void GardenUndo::revert(const GardenAction::RemovePot& removed) {
    restorePot(removed.pot);
}

void GardenUndo::revert(const GardenAction::Unpot& unpot) {
    // The empty pot goes first, and goes even if the plant no longer exists.
    if (unpot.pot) services_.pots.removePot(*unpot.pot, false);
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
    // A pot kind that is no longer known falls back to the standard pot. The kind is set before
    // the move, which then carries the model's old pot state along in `also`.
    plant->setPot(PotKind::find(repot.from).value_or(PotKind::standard()));
    services_.pots.move(plant, opposite(repot.by),
                        {.event = "annulla rinvaso", .also = [plant, state = repot.state] {
                             if (state && state->value) plant->growth.model.restorePot(*state->value);
                         }});
    if (repot.pot) restorePot(*repot.pot);
}

void GardenUndo::revert(const GardenAction::Group& group) {
    // Later actions may rest on earlier ones, so the last is undone first.
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) undo(*it);
}

void GardenUndo::restorePot(const PlantIndex::PotEntry& entry) {
    const PotKind kind = PotKind::find(entry.kind).value_or(PotKind::standard());
    const Size screen = services_.screen.size();
    // The bounds are kept in order on a screen too small for the margins, so the clamp never inverts.
    const double maxX = std::max(40.0, screen.width - 40);
    // With a screen 1000 by 900, a pot stored at x 1200 lands at 960. On a screen 60 wide both
    // limits are 40, so x is 40.
    const double maxY = std::max(Desk::lowestBase, screen.height - 120);
    const Point base{std::round(std::clamp(entry.x, 40.0, maxX)),
                     std::round(std::clamp(entry.y, Desk::lowestBase, maxY))};
    Desk& desk = services_.desk;
    std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
    pots.push_back({.id = entry.id, .kind = kind, .base = base});
    // The counter is never lowered: restoring pot 7 moves a next id of 5 to 8 and leaves one of 12
    // alone.
    desk.setNumbering(desk.nextID(), std::max(desk.nextPotID(), entry.id + 1));
    desk.setEmptyPots(std::move(pots));
    log(cFormat("vaso vuoto %lld (%s) a %.0f, %.0f", static_cast<long long>(entry.id), kind.name.c_str(),
                base.x, base.y));
    services_.saveIndex();
}

}  // namespace verdany
