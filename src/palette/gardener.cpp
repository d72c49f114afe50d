/*
 * Asks whether to revive a dead plant, then books three timed steps: the cutting back, the new
 * shoot, and the release with a save. callGardener checks and asks, runGardener marks the plant
 * busy and books the steps through `later`, and prune and shoot hand their edits to the scene
 * updater. The two edits share one optional, which the first fills with the stump and the second
 * reads. The answer and the steps come later, so they hold the plant weakly and pass through
 * stillHere before touching it.
 */
#include "palette/gardener.h"

#include "base/c_format.h"
#include "base/log.h"
#include "core/growth_model.h"
#include "desktop/confirm_bubble.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/scene_updater.h"
#include "platform/localization.h"
#include "platform/serial_queue.h"

namespace verdany {

Gardener::Gardener(Services services) : services_(std::move(services)) {}

void Gardener::callGardener(int64_t id) {
    // Without a `gardening` function this check is skipped and the call goes ahead.
    if (services_.gardening && !services_.gardening()) return;
    const std::shared_ptr<Plant> plant = services_.desk.plant(id);
    if (!plant || !plant->info().dead || busy(id)) return;
    const QPoint near = services_.pointer ? services_.pointer() : QPoint();
    const PlantInfo& info = plant->info();
    if (info.potless || info.potBroken) {
        log(plant->shownName() + ": giardiniere chiamato, ma " +
            (info.potless ? "è senza vaso" : "il vaso è rotto"));
        // This bubble has no cancel and its answer is ignored: it informs, and no step is booked.
        services_.confirm.ask(
            {.title = localized("Per rivitalizzare la pianta devi prima cambiarle il vaso."),
             .detail = localized("Rinvasala con Rinvasa (6), poi chiama di nuovo il giardiniere."),
             .ok = localized("Va bene"),
             .near = near},
            [](bool) {});
        return;
    }
    // A weak pointer lets the plant go while the question stands open.
    const std::weak_ptr<Plant> asked = plant;
    services_.confirm.ask(
        {.title = localized("Confermi di voler chiamare il giardiniere per salvare la tua pianta?"),
         .detail = localized(
             "Il giardiniere rivitalizzerà la pianta tagliando i rami morti, dal ceppo rispunterà "
             "un getto e la pianta riprenderà a crescere. Non dimenticarti di curarla questa volta!"),
         .ok = localized("Chiama"),
         .cancel = localized("Annulla"),
         .near = near},
        [this, asked, id](bool ok) {
            if (!ok) return;
            if (const std::shared_ptr<Plant> plant = stillHere(asked, id, "chiamata")) runGardener(plant);
        });
}

std::shared_ptr<Plant> Gardener::stillHere(const std::weak_ptr<Plant>& plant, int64_t id,
                                           const char* step) const {
    // A live pointer is not enough: another owner can keep the plant alive after it has left the
    // desk, so the desk is asked too.
    std::shared_ptr<Plant> live = plant.lock();
    if (live && services_.desk.contains(live)) return live;
    log(cFormat("giardiniere: la pianta %lld non è più sulla Scrivania (%s)", static_cast<long long>(id),
                step));
    return nullptr;
}

void Gardener::runGardener(const std::shared_ptr<Plant>& plant) {
    const int64_t id = plant->id;
    // Checked again because the plant may have changed, or its revival may have begun, since
    // callGardener looked.
    if (!plant->info().dead || busy(id)) return;
    busy_.insert(id);
    log(plant->shownName() + ": giardiniere al lavoro");
    if (services_.forgetUndo) services_.forgetUndo(id);
    // FIXME: the ring of tool icons turning around the plant for the five seconds of the work.
    auto stump = std::make_shared<std::optional<int64_t>>();
    const std::weak_ptr<Plant> working = plant;
    services_.later(pruneAt, [this, working, id, stump] {
        if (const std::shared_ptr<Plant> p = stillHere(working, id, "potatura")) prune(p, stump);
    });
    services_.later(shootAt, [this, working, id, stump] {
        if (const std::shared_ptr<Plant> p = stillHere(working, id, "getto")) shoot(p, stump);
    });
    // This step does not ask for the plant: an id whose plant has gone must be released too, or it
    // would stay busy.
    services_.later(doneAt, [this, id] {
        busy_.erase(id);
        if (services_.saveAll) services_.saveAll();
    });
}

void Gardener::prune(const std::shared_ptr<Plant>& plant,
                     const std::shared_ptr<std::optional<int64_t>>& stump) {
    SerialQueue& work = services_.work;
    // FIXME: the cut wood falls as pieces, as a cut's does.
    services_.scenes.modifyThen(
        plant, {.message = "giardiniere: rami tolti", .passage = Passage::morph(1.5)},
        [&work, plant, stump]() -> std::function<void()> {
            GrowthModel& model = plant->growth.model;
            // Judged inside the edit, on the model as it is by then. On a refusal the stump stays
            // empty and no history is recorded.
            if (!model.canRevive()) return nullptr;
            // Recorded before the model changes; the matching afterCut entry waits until shoot has
            // grown the new shoot.
            recordHistory(work, plant, HistoryKind::beforeCut);
            const std::optional<GrowthModel::GardenerPruned> pruned =
                model.gardenerPrune(GrowthModel::stumpLength);
            if (!pruned) return nullptr;
            *stump = pruned->top;
            return [name = plant->shownName(), removed = pruned->removed] {
                log(name + cFormat(": giardiniere, tolti %lld nodi", static_cast<long long>(removed)));
            };
        });
}

void Gardener::shoot(const std::shared_ptr<Plant>& plant,
                     const std::shared_ptr<std::optional<int64_t>>& stump) {
    SerialQueue& work = services_.work;
    services_.scenes.modify(plant,
                            {.message = "giardiniere: getto dal ceppo", .passage = Passage::morph(1.5)},
                            [&work, plant, stump] {
                                // Empty when the pruning was skipped or refused: there is nothing
                                // to grow from, and no afterCut entry is recorded.
                                if (!*stump) return;
                                plant->growth.model.gardenerShoot(**stump, plant->growth.light);
                                recordHistory(work, plant, HistoryKind::afterCut, CutTool::gardener);
                            });
}

}  // namespace verdany
