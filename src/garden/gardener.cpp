/*
 * Revives a dead plant through a chain of checks and timed steps. callGardener asks the user and,
 * on a yes, passes the plant to runGardener, which marks it busy and schedules prune, shoot and
 * the closing step through `later`. The edit that prune hands to the scene updater cuts the model
 * and leaves the stump in a shared optional, and the edit from shoot reads it to grow the new
 * shoot. The timed jobs hold the plant weakly and look it up again when they run. Closing the
 * garden meanwhile costs the falling pieces, not the edits.
 */
#include "garden/gardener.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <QCursor>

#include "base/c_format.h"
#include "base/log.h"
#include "core/growth_model.h"
#include "desktop/confirm_bubble.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/scene_updater.h"
#include "garden/cut_pieces.h"
#include "garden/hit_zones.h"
#include "garden/plant_cutter.h"
#include "garden/removed_wood.h"
#include "platform/localization.h"
#include "platform/serial_queue.h"

namespace verdany {
namespace {

// The ring turns round a point this far above the pot's rim, for the whole work.
constexpr double kRingLift = 37.8;
// The stump's height the confirmation stands beside, over the pot.
constexpr double kAnchorHeight = 84;

Rect potRect(const Plant& plant) {
    return plant.pot().rect(plant.shown.base);
}

// Stage of the pruning: notes the wood every planned cut takes off, and makes the falling pieces of the
// first `pieceBlock` cuts as a cut makes its pieces, with the reserved ids from `first` on.
std::vector<FallingPieceData> woodToPieces(const Plant& plant,
                                           const std::vector<GrowthModel::GardenerCut>& cuts,
                                           CutPieces::Options options, int64_t first, RemovedWood& removed) {
    const GrowthModel& model = plant.growth.model;
    std::vector<FallingPieceData> pieces;
    std::optional<CutPieces> made;
    for (size_t k = 0; k < cuts.size(); ++k) {
        const GrowthModel::GardenerCut& cut = cuts[k];
        const Node& node = model.nodes[static_cast<size_t>(cut.node)];
        std::unordered_set<int64_t> gone;
        // The subtree comes as indices into the model's nodes; they are turned into ids here,
        // while the model still holds the wood about to go.
        for (int64_t i : model.subtree(cut.node)) gone.insert(model.nodes[static_cast<size_t>(i)].id);
        // A node cut along its length stays as a stub; one cut at its start goes whole.
        if (cut.t > 0) gone.erase(node.id);
        removed.emplace_back(node.id, std::move(gone));
        // Past the block the wood is still noted but makes no piece: 70 cuts give 70 entries in
        // `removed` and 64 pieces, with the ids `first` to `first` + 63.
        if (static_cast<int64_t>(k) >= Gardener::pieceBlock) continue;
        // Built at the first cut and shared by the later ones, so a plan without cuts builds
        // nothing.
        if (!made) made.emplace(plant, options);
        pieces.push_back(made->make({.node = cut.node, .id = node.id, .t = cut.t, .point = cut.point},
                                    first + static_cast<int64_t>(k)));
    }
    return pieces;
}

}  // namespace

Gardener::Gardener(Services services) : services_(std::move(services)) {}

Rect Gardener::zone(const Plant& plant) {
    Rect r = potRect(plant);
    for (const Node& node : plant.shown.view.drawn().nodes) {
        // A node counts as a rectangle of no size, so the union stretches just far enough to take
        // in its position; nodes marked removed do not widen the zone.
        if (!node.removed) r = r.united({node.pos.x, node.pos.y, 0, 0});
    }
    return grownBy(r, 8);
}

// Three quarters of the pot's width, but at least 60 points: a pot 100 wide gives 75, while 80 or
// less gives 60.
double Gardener::ringRadius(double potWidth) {
    return std::max(0.75 * potWidth, 60.0);
}

QPoint Gardener::near(const Plant& plant) const {
    const Point base = plant.shown.base;
    // The pot's rectangle is stretched by a sliver one point wide, so that the anchor reaches at
    // least kAnchorHeight over the base however low the pot is.
    const Rect anchor = potRect(plant).united({base.x, base.y, 1, kAnchorHeight});
    return services_.near ? services_.near(anchor) : QCursor::pos();
}

void Gardener::callGardener(int64_t id) {
    // Without a `gardening` service the garden counts as open; the same reading holds for the ring
    // and the falling pieces.
    if (services_.gardening && !services_.gardening()) return;
    const std::shared_ptr<Plant> plant = services_.desk.plant(id);
    if (!plant || !plant->info().dead || busy(id)) return;
    // The bubble goes before a question is put, so the two do not stand side by side.
    if (services_.hideBubble) services_.hideBubble();
    const QPoint near = this->near(*plant);
    const PlantInfo& info = plant->info();
    // A plant without a sound pot gets an explanation with a single button, and its answer is
    // ignored: nothing is marked busy, so the gardener can be called again after repotting.
    if (info.potless || info.potBroken) {
        log(plant->shownName() + ": giardiniere chiamato, ma " +
            (info.potless ? "è senza vaso" : "il vaso è rotto"));
        services_.confirm.ask(
            {.title = localized("Per rivitalizzare la pianta devi prima cambiarle il vaso."),
             .detail = localized("Rinvasala con Rinvasa (6), poi chiama di nuovo il giardiniere."),
             .ok = localized("Va bene"),
             .near = near},
            [](bool) {});
        return;
    }
    // Held weakly, so that an open question does not keep a plant alive that has left the desktop.
    const std::weak_ptr<Plant> asked = plant;
    services_.confirm.ask(
        {.title = localized("Confermi di voler chiamare il giardiniere per salvare la tua pianta?"),
         .detail = localized(
             "Il giardiniere rivitalizzerà la pianta tagliando i rami morti, dal ceppo rispunterà "
             "un getto e la pianta riprenderà a crescere. Non dimenticarti di curarla questa volta!"),
         .ok = localized("Chiama"),
         .cancel = localized("Annulla"),
         .near = near},
        [this, alive = lifetime_.token(), asked, id](bool ok) {
            // The token is tested before `this` is used, since the answer may come after the
            // gardener is destroyed.
            if (!ok || alive.expired()) return;
            if (const std::shared_ptr<Plant> plant = stillHere(asked, id, "chiamata")) runGardener(plant);
        });
}

std::shared_ptr<Plant> Gardener::stillHere(const std::weak_ptr<Plant>& plant, int64_t id,
                                           const char* step) const {
    // Being alive is not enough, as something else may still own a plant that has left; the desk
    // has to contain this very object, not just one with the same id.
    std::shared_ptr<Plant> live = plant.lock();
    if (live && services_.desk.contains(live)) return live;
    log(cFormat("giardiniere: la pianta %lld non è più sulla Scrivania (%s)", static_cast<long long>(id),
                step));
    return nullptr;
}

void Gardener::runGardener(const std::shared_ptr<Plant>& plant) {
    const int64_t id = plant->id;
    // Tested again although callGardener did so, because the plant may have changed while the
    // question was open and this method can be called directly.
    if (!plant->info().dead || busy(id)) return;
    // Marked before anything else happens, so that a second call for the same plant returns above
    // until the closing step clears the mark.
    busy_.insert(id);
    log(plant->shownName() + ": giardiniere al lavoro");
    // The stack announces what is left, so the undo button dims when the plant's actions were all.
    if (services_.forgetUndo) services_.forgetUndo(id);
    if (services_.ring && (!services_.gardening || services_.gardening())) {
        const Point base = plant->shown.base;
        services_.ring({base.x, base.y + kRingLift}, ringRadius(plant->pot().width), doneAt);
    }
    // Carries the stump from the pruning to the shoot. It starts empty and stays so when the
    // pruning does nothing, which tells the shoot to do nothing either.
    auto stump = std::make_shared<std::optional<int64_t>>();
    const std::weak_ptr<Plant> working = plant;
    // The timed jobs capture `this` and may outlive the gardener; each one tests this token before
    // it touches a member.
    const std::weak_ptr<const void> alive = lifetime_.token();
    services_.later(pruneAt, [this, alive, working, id, stump] {
        if (alive.expired()) return;
        if (const std::shared_ptr<Plant> p = stillHere(working, id, "potatura")) prune(p, stump);
    });
    services_.later(shootAt, [this, alive, working, id, stump] {
        if (alive.expired()) return;
        if (const std::shared_ptr<Plant> p = stillHere(working, id, "getto")) shoot(p, stump);
    });
    // The plant is not looked up here: its busy mark has to go even if it left the desktop
    // meanwhile, or the id would stay busy.
    services_.later(doneAt, [this, alive, id] {
        if (alive.expired()) return;
        busy_.erase(id);
        if (services_.saveAll) services_.saveAll();
    });
}

void Gardener::prune(const std::shared_ptr<Plant>& plant,
                     const std::shared_ptr<std::optional<int64_t>>& stump) {
    PlantCutter& cutter = services_.cutter;
    // Reserved before the edit is handed over, as a whole block, because the number of cuts is not
    // known until the edit plans them.
    const int64_t first = cutter.reservePieceIDs(pieceBlock);
    const CutPieces::Options options = cutter.pieceOptionsFor(*plant);
    // Given to `remap` while still empty and filled by the edit below through the shared pointer.
    auto removed = std::make_shared<RemovedWood>();
    // Taken as a reference of its own so that the edit need not go through `this`; just the
    // follow-up it returns does that, after testing the token.
    SerialQueue& work = services_.work;
    services_.scenes.modifyThen(
        plant,
        {.message = "giardiniere: rami tolti",
         .passage = cutter.cutPassage(*plant),
         .remap = withoutRemovedWood(removed)},
        [this, alive = lifetime_.token(), &work, plant, stump, first, options,
         removed]() -> std::function<void()> {
            GrowthModel& model = plant->growth.model;
            // A model that cannot be revived is left as it is: no history is recorded, and the
            // stump stays empty.
            if (!model.canRevive()) return nullptr;
            // Has to come before the model changes. The matching afterCut entry is recorded by
            // shoot, so the pair spans the pruning and the new shoot together.
            recordHistory(work, plant, HistoryKind::beforeCut);
            const std::vector<GrowthModel::GardenerCut> cuts = model.gardenerCuts(GrowthModel::stumpLength);
            // The pieces and the removed wood are read from the nodes the pruning is about to take
            // off, so this has to precede gardenerPrune. Both calls get the same stump length, so
            // that the plan and the pruning are made for the same stump.
            std::vector<FallingPieceData> pieces = woodToPieces(*plant, cuts, options, first, *removed);
            const std::optional<GrowthModel::GardenerPruned> pruned =
                model.gardenerPrune(GrowthModel::stumpLength);
            if (!pruned) return nullptr;
            *stump = pruned->top;
            // The follow-up takes the name, the count and the pieces along, so it does not read
            // the plant again.
            return [this, alive, name = plant->shownName(), removed = pruned->removed,
                    pieces = std::move(pieces)] {
                if (alive.expired()) return;
                // Asked again at this point, since the garden may have closed while the edit was
                // under way.
                if (services_.drop && (!services_.gardening || services_.gardening())) {
                    for (const FallingPieceData& piece : pieces) services_.drop(piece);
                }
                // The two numbers differ by nature: the first counts nodes, the second falling
                // pieces, which stop at pieceBlock.
                log(name + cFormat(": giardiniere, tolti %lld nodi in %d pezzi",
                                   static_cast<long long>(removed), static_cast<int>(pieces.size())));
            };
        });
}

void Gardener::shoot(const std::shared_ptr<Plant>& plant,
                     const std::shared_ptr<std::optional<int64_t>>& stump) {
    SerialQueue& work = services_.work;
    services_.scenes.modify(plant,
                            {.message = "giardiniere: getto dal ceppo", .passage = Passage::morph(1.5)},
                            [&work, plant, stump] {
                                // Read inside the edit and not when the timer fires, because the
                                // pruning's edit may still be waiting or running at that moment.
                                // Empty means that nothing was pruned, so there is no stump to
                                // grow from.
                                if (!*stump) return;
                                plant->growth.model.gardenerShoot(**stump, plant->growth.light);
                                recordHistory(work, plant, HistoryKind::afterCut, CutTool::gardener);
                            });
}

}  // namespace verdany
