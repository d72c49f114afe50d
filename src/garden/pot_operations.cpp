/*
 * Changes pots and plants on the desk and records the undo actions for it. The list of empty pots
 * is changed by copying it, editing the copy and setting it back, while a plant's model is changed
 * inside callbacks given to the scene updater. repot and swapPot are built from removePot and move
 * with their own undo turned off, then push a single Repot action. The pot state needed for undo
 * is read inside the callback and reaches the action through a shared box, so the box is empty
 * until the callback has run.
 */
#include "garden/pot_operations.h"

#include <algorithm>
#include <vector>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/empty_pot.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/scene_updater.h"
#include "garden/garden_action.h"
#include "garden/garden_undo.h"
#include "garden/undo_stack.h"
#include "render/draw_state.h"

namespace verdany {
namespace {

// A plant at rest morphs to its moved drawing in this time.
constexpr double kMoveMorph = 1.5;

using PotStateBox = Shared<std::optional<GrowthModel::PotState>>;

}  // namespace

PlantIndex::PotEntry potEntry(const EmptyPot& pot) {
    return {.id = pot.id, .kind = pot.kind.id, .x = pot.base.x, .y = pot.base.y};
}

PotOperations::PotOperations(Services services) : services_(std::move(services)) {}

void PotOperations::move(const std::shared_ptr<Plant>& plant, Point by, PlantMove options) {
    // The light inputs, the plants and the screen measures are gathered here and captured by
    // value, so the callback does not reach back into the services.
    const SharedLight::Inputs inputs = services_.lightInputs();
    std::vector<std::shared_ptr<Plant>> plants(services_.desk.plants().begin(),
                                               services_.desk.plants().end());
    const Size screen = services_.screen.size();
    const double top = services_.screen.topBar();
    const double progress = plant->shown.clock.progress(services_.clock());
    services_.scenes.modify(
        plant,
        {.message = options.event,
         .passage = undoPassage(progress, services_.jobs.count(), kMoveMorph),
         .resize = true,
         .remap = [by](const std::shared_ptr<const DrawState>& state) -> std::shared_ptr<const DrawState> {
             return state ? state->translated(by) : state;
         },
         .moves = true},
        [plant, by, inputs, plants = std::move(plants), screen, top, also = std::move(options.also)] {
            // The extra step runs first, so a pot state it saves is the one from before the
            // translation. The light comes last, on the model in its new place: first this
            // plant's, then that of all the plants.
            if (also) also();
            plant->growth.model.translate(by);
            SharedLight::apply(*plant, inputs);
            SharedLight::refresh(plants, screen, top, inputs.weights);
        });
    if (options.undoable) services_.stack.push({GardenAction::Move{.plant = plant->id, .by = by}});
}

// Returns a copy, which callers go on using after they have replaced the desk's list; a reference
// into the list would not outlast that.
std::optional<EmptyPot> PotOperations::emptyPot(int64_t id) const {
    for (const EmptyPot& pot : services_.desk.emptyPots()) {
        if (pot.id == id) return pot;
    }
    return std::nullopt;
}

int64_t PotOperations::placePot(const PotKind& kind, Point base) {
    const int64_t id = services_.desk.putEmptyPot(kind, base);
    services_.stack.push({GardenAction::PlacePot{.pot = id}});
    log(cFormat("vaso vuoto %lld (%s) a %.0f, %.0f", static_cast<long long>(id), kind.name.c_str(), base.x,
                base.y));
    services_.saveIndex();
    return id;
}

void PotOperations::removePot(int64_t id, bool undoable) {
    Desk& desk = services_.desk;
    const std::optional<EmptyPot> pot = emptyPot(id);
    // An unknown id ends here, with no undo action, log line or save.
    if (!pot) return;
    std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
    std::erase_if(pots, [id](const EmptyPot& p) { return p.id == id; });
    desk.setEmptyPots(std::move(pots));
    // Comes before the push, so that the RemovePot action, which names the same pot, is not yet on
    // the stack when the pot is forgotten.
    services_.stack.forgetPot(id);
    if (undoable) services_.stack.push({GardenAction::RemovePot{.pot = potEntry(*pot)}});
    log(cFormat("vaso vuoto %lld tolto dalla Scrivania", static_cast<long long>(id)));
    services_.saveIndex();
}

void PotOperations::movePot(int64_t id, Point by, bool undoable) {
    Desk& desk = services_.desk;
    std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
    auto pot = std::find_if(pots.begin(), pots.end(), [id](const EmptyPot& p) { return p.id == id; });
    if (pot == pots.end()) return;
    // The base takes up the shift and the drag offset goes back to zero in one update, so the
    // shift is held only once: a pot dragged by 30 from x 100 ends with base 130 and offset 0.
    pot->base = {pot->base.x + by.x, pot->base.y + by.y};
    pot->dragOffset = {0, 0};
    desk.setEmptyPots(std::move(pots));
    if (undoable) services_.stack.push({GardenAction::MovePot{.pot = id, .by = by}});
    log(cFormat("vaso vuoto %lld spostato di %.0f, %.0f", static_cast<long long>(id), by.x, by.y));
    services_.saveIndex();
}

std::shared_ptr<Plant> PotOperations::plantSprout(const Species& species, int64_t id) {
    const std::optional<EmptyPot> pot = emptyPot(id);
    // Checked before the desk is touched, so without a pot or a way to add plants nothing changes.
    if (!pot || !services_.addPlant) return nullptr;
    Desk& desk = services_.desk;
    std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
    std::erase_if(pots, [id](const EmptyPot& p) { return p.id == id; });
    desk.setEmptyPots(std::move(pots));
    // The pot has already left the desk, so the copy supplies the place and the kind.
    std::shared_ptr<Plant> plant = services_.addPlant(species, pot->base, pot->kind);
    if (!plant) {
        // The pot stays where it stood rather than vanish with nothing planted in it.
        std::vector<EmptyPot> back(desk.emptyPots().begin(), desk.emptyPots().end());
        // Added to a list read afresh, which keeps whatever addPlant may have done to the desk.
        // The pot keeps its id but goes to the end of the list.
        back.push_back(*pot);
        desk.setEmptyPots(std::move(back));
        return nullptr;
    }
    // Left until the plant exists, so a failed planting leaves the undo stack as it was.
    services_.stack.forgetPot(id);
    services_.stack.push({GardenAction::PlantSprout{.plant = plant->id, .pot = potEntry(*pot)}});
    return plant;
}

void PotOperations::unpot(const std::shared_ptr<Plant>& plant, std::optional<Point> leave) {
    Desk& desk = services_.desk;
    // The kind and the broken flag are read before the plant is marked as potless, for the pot
    // left behind and for the log text.
    const PotKind kind = plant->pot();
    const bool broken = plant->info().potBroken;
    std::optional<int64_t> left;
    if (leave) {
        left = desk.nextPotID();
        // Moves only the pot counter on: if the next pot id is 12, this pot gets 12 and 13
        // follows. The other number is handed back unchanged.
        desk.setNumbering(desk.nextID(), *left + 1);
        std::vector<EmptyPot> pots(desk.emptyPots().begin(), desk.emptyPots().end());
        pots.push_back({.id = *left, .kind = kind, .base = *leave});
        desk.setEmptyPots(std::move(pots));
        log(cFormat("vaso vuoto %lld (%s) a %.0f, %.0f", static_cast<long long>(*left), kind.name.c_str(),
                    leave->x, leave->y));
        services_.saveIndex();
    }
    // The info is copied, changed and set whole, so its other fields keep their values.
    PlantInfo info = plant->info();
    info.potless = true;
    plant->setInfo(info);
    auto state = std::make_shared<PotStateBox>();
    std::string text = "tolta dal vaso " + kind.name;
    if (broken) {
        text += " rotto (cocci buttati)";
    } else if (!leave) {
        text += " (tornato fra i vasi)";
    }
    services_.scenes.modifyQuiet(plant, text, [plant, state] {
        // Has to be read before unpot changes the model; afterwards it would describe a plant
        // already out of its pot.
        state->value = plant->growth.model.potState();
        plant->growth.model.unpot();
    });
    // The pot id is none when no pot was left standing, which tells the two ways of unpotting
    // apart on undo.
    services_.stack.push({GardenAction::Unpot{.plant = plant->id, .state = state, .pot = left}});
    services_.saveIndex();
}

// Clears the bare state and all wear together, so it serves a plant out of its pot as well as one
// in a cracked or broken pot. updateWear follows setInfo so that it works from the cleared values.
void PotOperations::showNewPot(Plant& plant) {
    PlantInfo info = plant.info();
    info.potless = false;
    info.potBroken = false;
    info.potCracked = false;
    info.potCrack = 0;
    plant.setInfo(info);
    plant.updateWear();
}

void PotOperations::repot(const std::shared_ptr<Plant>& plant, int64_t id) {
    const std::optional<EmptyPot> pot = emptyPot(id);
    if (!pot) return;
    const Point base = plant->shown.base;
    // The plant goes to the pot, not the pot to the plant: from a base of (100, 50) to a pot at
    // (340, 50) the shift is (240, 0).
    const Point by{pot->base.x - base.x, pot->base.y - base.y};
    // Read before setPot below replaces the kind.
    const std::string from = plant->pot().id;
    const double capacity = pot->kind.capacity;
    // No undo action of its own, since the Repot action pushed at the end carries the pot's entry;
    // otherwise one repotting would take two undo steps.
    removePot(id, false);
    plant->setPot(pot->kind);
    // The new pot is whole: a plant moved out of a broken pot no longer shows the old one.
    showNewPot(*plant);
    auto state = std::make_shared<PotStateBox>();
    move(plant, by,
         {.undoable = false,
          .event = "rinvasata nel vaso " + pot->kind.name,
          .also = [plant, state, capacity] {
              // The former pot state is saved before repot overwrites it with the new capacity.
              state->value = plant->growth.model.potState();
              plant->growth.model.repot(capacity);
          }});
    services_.stack.push({GardenAction::Repot{
        .plant = plant->id, .state = state, .from = from, .by = by, .pot = potEntry(*pot)}});
    services_.saveIndex();
}

void PotOperations::swapPot(const std::shared_ptr<Plant>& plant, const PotKind& kind,
                            std::optional<int64_t> id) {
    const PotKind former = plant->pot();
    std::optional<PlantIndex::PotEntry> entry;
    // An id that no longer names an empty pot is passed over: the swap goes on with no entry, just
    // as for a pot from the shelf.
    if (id) {
        if (const std::optional<EmptyPot> pot = emptyPot(*id)) {
            entry = potEntry(*pot);
            removePot(*id, false);
        }
    }
    plant->setPot(kind);
    showNewPot(*plant);
    auto state = std::make_shared<PotStateBox>();
    const double capacity = kind.capacity;
    // A shift of zero leaves the plant where it stands but still goes through the same edit and
    // light refresh as a real move.
    move(plant, {0, 0},
         {.undoable = false,
          .event = "rinvasata: vaso " + former.name + " \u2192 " + kind.name,
          .also = [plant, state, capacity] {
              state->value = plant->growth.model.potState();
              plant->growth.model.repot(capacity);
          }});
    // The zero shift and the optional entry tell undo that the plant did not move and whether an
    // empty pot was used up.
    services_.stack.push({GardenAction::Repot{
        .plant = plant->id, .state = state, .from = former.id, .by = {0, 0}, .pot = entry}});
    services_.saveIndex();
}

}  // namespace verdany
