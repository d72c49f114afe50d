/*
 * Carries a plant's state from the work queue to what the user sees. `makeInfo` reads the growing
 * model and the pot there and packs them into a plain `PlantInfo`; on the main thread `setInfo`
 * takes such a value and passes it on to the window's pot wear, but only when the pot would look
 * different. The main-thread methods read the shown model, not the growing one, and the pot kind,
 * which both sides use, is copied under its lock.
 */
#include "desktop/plant.h"

#include <algorithm>
#include <cmath>

#include "base/c_format.h"
#include "desktop/light_measures.h"
#include "desktop/plant_history.h"
#include "platform/localization.h"
#include "pots/pot_wear_stage.h"
#include "render/draw_state.h"
#include "render/plant3d_renderer.h"
#include "render/tree_renderer.h"
#include "store/reference_date.h"

namespace verdany {
namespace {

double wearStage(const PlantInfo& info) {
    return potWearStage(info.potCracked, info.potCrack, info.potBroken);
}

// Whether the pot looks different with `after` than with `before`: its wear stage, whether it broke
// (a fully cracked pot is at the last stage already, one cycle before it breaks), whether it stands in
// a pot at all, or its trunk to half points.
bool potLookChanged(const PlantInfo& before, const PlantInfo& after) {
    // Half points keep slow growth from redrawing the pot at each step: a trunk going from 10.1 to
    // 10.2 rounds to 20 both times and changes nothing, while 10.3 rounds to 21 and does.
    return wearStage(before) != wearStage(after) || before.potBroken != after.potBroken ||
           before.potless != after.potless || std::round(before.trunk * 2) != std::round(after.trunk * 2);
}

}  // namespace

// `growth` is declared before `shown_`, so the model has already been moved into it when the shown
// copy and the base are taken. They must read `growth.model`, as the parameter has been moved from
// by then.
Plant::Plant(int64_t id, std::string uid, double created, std::shared_ptr<PlantHistory> history,
             GrowthModel model, LightField light, std::shared_ptr<TreeRenderer> renderer)
    : id(id),
      uid(std::move(uid)),
      created(created),
      history(std::move(history)),
      growth{std::move(model), std::move(light)},
      shown_{.renderer = std::move(renderer),
             .view = ShownModel::asDrawn(GrowthModel::copying(growth.model)),
             .base = growth.model.base,
             .clock = {.cycleStart = referenceNow()}} {}

Plant::~Plant() = default;

// Returns a copy, so the caller can go on using it after another thread has set a new kind.
PotKind Plant::pot() const {
    std::lock_guard guard(potLock_);
    return pot_;
}

// Only stores the kind. `potLookChanged` doesn't compare kinds, so a window shows the new pot once
// `updateWear` is called, not through `setInfo` alone.
void Plant::setPot(const PotKind& kind) {
    std::lock_guard guard(potLock_);
    pot_ = kind;
}

void Plant::setInfo(const PlantInfo& info) {
    // Compared before `info_` is overwritten; the update comes after, because `updateWear` reads
    // the new values from `info_`.
    const bool redraw = potLookChanged(info_, info);
    info_ = info;
    if (redraw) updateWear();
}

void Plant::updateWear() {
    // Without a window, or with a null rectangle, nothing is done or remembered. Each call reads
    // the whole state afresh, so a later one catches up.
    if (shown.window && !shown.windowRect.isNull()) {
        // A solid plant's pot turns with it: round, at the angle shown live or else the model's.
        std::optional<double> yaw;
        if (shown.view.made().solid()) yaw = shown.liveYaw.value_or(shown.view.made().viewAngle);
        // The shift is the window's corner negated: a window whose corner is at 300,200 gives
        // -300,-200. `potLifted` is read here but isn't part of `PlantInfo`, so whoever changes it
        // has to call this as well.
        shown.window->view->wear().update(pot(), shown.base,
                                          {.stage = wearStage(info_),
                                           .trunk = info_.trunk,
                                           .seed = id,
                                           .shift = {-shown.windowRect.minX(), -shown.windowRect.minY()},
                                           .scale = shown.window->devicePixelRatioF(),
                                           .broken = info_.potBroken,
                                           .bare = info_.potless || potLifted,
                                           .yaw = yaw});
    }
}

std::string Plant::defaultName() const {
    return localized(shown.view.made().species.name) + " " + std::to_string(id);
}

// An empty custom name still counts as one; only an unset one falls back to the default.
std::string Plant::shownName() const {
    return customName ? *customName : defaultName();
}

// Death comes first, whatever the severity. The most leaves that can fall is capped for display,
// so a severity of 1.3 reads 100 %.
std::string damageText(const GrowthModel& model) {
    if (model.dead) return "MORTA (gemme tutte secche)";
    const Care& care = model.care;
    if (care.severity <= 0) return "Danni: no (severità 0)";
    std::string text = cFormat("Foglie cadute %.0f %% (al massimo %.0f %%)", care.leafFall() * 100,
                               std::min(care.severity, 1.0) * 100);
    if (care.harsh()) text += cFormat(", gemme secche %lld", static_cast<long long>(model.last.deadBuds));
    return text;
}

// The order matters, as several states can hold at once: having no pot hides a break, and a break
// hides the crack that was recorded earlier.
std::string potText(const GrowthModel& model, double crackProgress) {
    if (model.potless) return "senza vaso (nella zolla)";
    if (model.potBroken) return "rotto";
    if (model.potCrackedAt)
        return cFormat("crepato dal passo %lld (crepe %.0f %%)", static_cast<long long>(*model.potCrackedAt),
                       crackProgress * 100);
    return "integro";
}

PlantInfo Plant::makeInfo(Size screen, double top) const {
    const GrowthModel& m = growth.model;
    const Care& c = m.care;
    const CycleStats& s = m.last;
    // One copy serves the whole card, so name, capacity and widest trunk belong to the same pot
    // even if another thread changes it meanwhile.
    const PotKind k = pot();

    PlantInfo info;
    info.cycle = m.cycle;
    info.speciesID = m.species.id;
    info.alive = m.alive();
    info.days = m.days;
    info.water = c.water;
    info.nutrients = c.nutrients;
    info.thirst = c.thirst;
    info.severity = c.severity;
    info.automatic = c.automatic;
    info.dead = m.dead;
    info.coverage = leafCoverage(m, screen, top);
    info.crowding = m.crowding;
    info.potFill = m.roots / k.capacity;
    info.potCrack = m.potCrackProgress();
    info.potCracked = m.potCrackedAt.has_value();
    info.potBroken = m.potBroken;
    info.potless = m.potless;
    // The first node stands for the trunk; with no nodes, or with that one removed, the width is
    // 0.
    info.trunk = !m.nodes.empty() && !m.nodes.front().removed ? m.nodes.front().width : 0;

    using ll = long long;
    // The 1 inside the logarithm makes the factor exactly 1 at cycle 0. With an `ageGrowth` of
    // 0.5, cycle 200 gives 0.5 × ln 2 + 1, about 1.35.
    const double crown = m.species.ageGrowth * std::log(1 + static_cast<double>(m.cycle) / 200) + 1;
    // The arguments must follow the format's order and types, hence the casts for %lld and
    // `c_str()` for %s; the temporary strings live until the call is over.
    info.text = cFormat(
        "Nodi vivi %lld (creati %lld), gemme %lld (latenti %lld), foglie %lld\n"
        "Germogli nel passo %lld, rami secchi %lld\n"
        "Luce raccolta %.1f, vigore %.1f (riserva %.1f)\n"
        "Cura ×%.2f, sete %.2f; %s\n"
        "Copertura della Scrivania %.0f %%, libertà da adulta %.2f\n"
        "Chioma tipica ×%.2f, scala %.2f; base %.0f, %.0f pt\n"
        "Vaso %s: radici %.0f %%, %s; tronco %.0f pt (ci sta fino a %.0f)",
        static_cast<ll>(s.nodes), static_cast<ll>(m.nodes.size()), static_cast<ll>(s.buds),
        static_cast<ll>(s.latent), static_cast<ll>(s.leaves), static_cast<ll>(s.grown),
        static_cast<ll>(s.shed), s.lightTotal, s.vigor, s.reserve, c.vigorMultiplier(), c.thirst,
        damageText(m).c_str(), info.coverage * 100, m.crowding, crown, m.scale, m.base.x, m.base.y,
        k.name.c_str(), info.potFill * 100, potText(m, info.potCrack).c_str(), info.trunk, k.maxTrunk);
    return info;
}

}  // namespace verdany
