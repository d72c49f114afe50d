/*
 * Decides whether poured water or fertilizer enters a pot, words the log line and passes the total
 * of a press to the growth model. The level helpers work on plain numbers, while poured() alone
 * touches the plant, through the scene updater's quiet edit.
 */
#include "garden/poured_care.h"

#include "base/c_format.h"
#include "core/growth_event.h"
#include "core/growth_model.h"
#include "desktop/plant.h"
#include "desktop/scene_updater.h"

namespace verdany {

namespace {

// A level summed from many small shares may fall short of 1 by a rounding error and still be full.
constexpr double kFullEnough = 1 - 1e-9;

}  // namespace

bool absorbs(double level, const PotTakes& pot) {
    return level < kFullEnough && !pot.potless && !pot.broken;
}

double raisedLevel(double level, double amount) {
    const double raised = level + amount;
    // Snaps a near-full sum to exactly 1, so that 420 shares of 1/420 end full despite rounding.
    return raised >= kFullEnough ? 1.0 : raised;
}

std::string pouredText(bool water, double amount, const PotTakes& pot) {
    const double percent = amount * 100;
    const char* what = water ? "acqua" : "concime";
    // A missing pot is checked first and wins over a broken one.
    if (pot.potless) return cFormat("%s +%.0f %%, ma è senza vaso: non entra", what, percent);
    if (pot.broken) return cFormat("%s +%.0f %%, ma il vaso è rotto: esce tutto", what, percent);
    return cFormat("%s +%.0f %%", water ? "innaffiata" : "concimata", percent);
}

void PouredCare::poured(const std::shared_ptr<Plant>& plant, bool water, double amount) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!plant || !(amount > 0)) return;
    const PlantInfo& info = plant->info();
    const std::string text = pouredText(water, amount, {.potless = info.potless, .broken = info.potBroken});
    // The closure owns a reference to the plant, which keeps it alive until the edit has run.
    scenes_.modifyQuiet(plant, text, [plant, water, amount] {
        GrowthModel& model = plant->growth.model;
        const double taken = model.pour(water, amount);
        if (taken > 0) {
            model.record({.cycle = model.cycle,
                          .kind = water ? EventKind::water() : EventKind::feed(),
                          .value = amount});
        }
    });
}

}  // namespace verdany
