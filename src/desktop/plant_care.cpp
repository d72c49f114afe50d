/*
 * Turns care commands into edits of plant models: each command wraps its change in a closure and
 * hands it to the scene updater, for the whole desk or for the selected plant. The closures write
 * to the growth model, while the questions at the end read the summary cards, so an answer can
 * trail an edit until the next card is installed. Gentle mode also passes a severity through the
 * settings, from the call that turns it on to the one that turns it off.
 */
#include "desktop/plant_care.h"

#include <algorithm>
#include <vector>

#include "base/c_format.h"
#include "base/log.h"
#include "core/growth_event.h"
#include "desktop/desk.h"
#include "desktop/desktop_light.h"
#include "desktop/plant.h"
#include "desktop/prefs.h"
#include "desktop/scene_updater.h"
#include "platform/settings.h"

namespace verdany {

PlantCare::PlantCare(Services services) : services_(std::move(services)) {}

// Each closure holds its own copy of `change`, since the loop needs it again for the next plant.
void PlantCare::setCareAll(const std::string& message, Change change) {
    for (const auto& plant : services_.desk.plants()) {
        services_.scenes.modifyQuiet(plant, std::nullopt,
                                     [plant, change] { change(plant->growth.model.care); });
    }
    log(message + " (tutte le piante)");
}

void PlantCare::setCare(const std::string& message, Change change) {
    const std::shared_ptr<Plant> plant = services_.desk.selected();
    if (!plant) return;
    services_.scenes.modify(plant, {.message = message, .passage = services_.light.settlePassage(*plant)},
                            [plant, change = std::move(change)] { change(plant->growth.model.care); });
}

void PlantCare::care(bool water) {
    const std::shared_ptr<Plant> plant = services_.desk.selected();
    if (!plant) return;
    services_.scenes.modify(
        plant,
        {.message = water ? "innaffiata" : "concimata", .passage = services_.light.settlePassage(*plant)},
        [plant, water] {
            GrowthModel& model = plant->growth.model;
            // The event depends on the amount `pour` reports: a dose that adds nothing leaves no
            // trace in the model's events.
            if (model.pour(water, 1.0) > 0)
                model.record({.cycle = model.cycle, .kind = water ? EventKind::water() : EventKind::feed()});
        });
}

void PlantCare::setAutoCare(bool on) {
    setCareAll(std::string("cura automatica: ") + (on ? "sì" : "no"),
               [on](Care& care) { care.automatic = on; });
}

// Starting from 0 makes an empty list, or one of zeros, give none; 0.5, 1.2 and 0 give 1.2.
std::optional<double> PlantCare::severityToKeep(std::span<const double> severities) {
    double largest = 0;
    for (double severity : severities) largest = std::max(largest, severity);
    if (largest > 0) return largest;
    return std::nullopt;
}

void PlantCare::setGentle(bool on) {
    if (on) {
        std::vector<double> severities;
        for (const auto& plant : services_.desk.plants()) severities.push_back(plant->info().severity);
        // Read before the edits below zero the severities. Turning gentle mode on twice finds
        // zeros the second time, gets none, and so leaves the stored severity alone.
        if (std::optional<double> kept = severityToKeep(severities))
            services_.settings.set(Prefs::severitaVera, *kept);
        setCareAll("modalità Gentile: sì", [](Care& care) { care.severity = 0; });
        return;
    }
    // One value goes to all plants: 0.5 and 1.2 before gentle mode both come back as 1.2.
    const double severity = services_.settings.get(Prefs::severitaVera);
    setCareAll(cFormat("modalità Gentile: no (severità %.2f)", severity),
               [severity](Care& care) { care.severity = severity; });
}

bool PlantCare::autoCareOn() const {
    const auto plants = services_.desk.plants();
    // `all_of` is true for an empty range, hence the separate test for an empty desk.
    return !plants.empty() && std::all_of(plants.begin(), plants.end(),
                                          [](const auto& plant) { return plant->info().automatic; });
}

bool PlantCare::gentleOn() const {
    const auto plants = services_.desk.plants();
    return !plants.empty() && std::all_of(plants.begin(), plants.end(),
                                          [](const auto& plant) { return plant->info().severity <= 0; });
}

}  // namespace verdany
