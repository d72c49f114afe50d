/*
 * Works out what light and room plants leave one another and how far a shared cover limit holds
 * each back. One step sets up a single plant's light from the desktop around it. The sharing step
 * first gathers every plant's own grids and cover, and only then gives each plant those of the
 * others, so no result depends on the plants' order. A refresh shares and then casts each plant's
 * shadow again with the new values in place.
 */
#include "desktop/shared_light.h"

#include <algorithm>
#include <cmath>

#include "core/light_field.h"
#include "core/supports.h"
#include "desktop/light_measures.h"
#include "desktop/plant.h"
#include "desktop/prefs.h"
#include "platform/settings.h"

namespace verdany {

// Gives 1 for no restraint down to 0 for full restraint. The allowance is what the others leave of
// the quota, but at least an equal share. The result is 1 up to 80% of the allowance and falls to
// 0 at 120%. With quota 0.5, two plants and 0.25 covered by each, the allowance is 0.25 and the
// result (0.3 - 0.25) / 0.1 = 0.5.
double quotaCrowding(double coverage, double total, double quota, int64_t plants) {
    if (!(quota > 0) || plants <= 0) return 1;
    const double allowance = std::max(quota - (total - coverage), quota / static_cast<double>(plants));
    const double crowding = (1.2 * allowance - coverage) / (0.4 * allowance);
    // Tested before the clamp, which would let a NaN through.
    if (std::isnan(crowding)) return 1;
    return std::clamp(crowding, 0.0, 1.0);
}

SharedLight::Weights SharedLight::weights(const Settings& settings) {
    return {.light = {.foreignShade = settings.get(Prefs::foreignShade),
                      .foreignSpace = settings.get(Prefs::foreignSpace)},
            .quota = settings.get(Prefs::quota)};
}

void SharedLight::apply(Plant& plant, const Inputs& inputs) {
    GrowthModel& model = plant.growth.model;
    LightField& light = plant.growth.light;
    light.setAmbient(model.base.y, inputs.icons, inputs.iconLight, edge, inputs.top);
    model.supports = std::make_shared<const Supports>(
        Rect{0, 0, inputs.screen.width, inputs.screen.height - inputs.top}, inputs.icons);
    if (inputs.sun == "none") {
        light.sun.reset();
    } else {
        // Straight above the plant's base, at a fixed distance under the top bar, so each plant
        // has a sun of its own.
        light.sun = Point{model.base.x, inputs.screen.height - inputs.top - sunBelowTop};
    }
    model.castShadow(light, std::nullopt, true);
}

void SharedLight::share(std::span<const std::shared_ptr<Plant>> plants, Size screen, double top,
                        const Weights& weights) {
    const auto n = static_cast<int64_t>(plants.size());
    // Set before the early return, so a plant standing alone gets changed weights too.
    for (const auto& plant : plants) plant->growth.light.tunables = weights.light;
    if (n <= 1) {
        for (const auto& plant : plants) {
            // Clears what was left from a time when there were other plants.
            plant->growth.light.setForeign({});
            plant->growth.light.setCrowd({});
            plant->growth.model.crowding = 1;
        }
        return;
    }

    const double quota = weights.quota;
    const bool withSpace = weights.light.foreignSpace > 0;
    std::vector<std::vector<double>> shadows(plants.size());
    // Stays empty when foreign space has no weight; the loop over it further down then adds
    // nothing, and each plant's crowd is cleared.
    std::vector<std::vector<double>> spaces(withSpace ? plants.size() : 0);
    std::vector<double> coverage(plants.size(), 0.0);
    for (size_t i = 0; i < plants.size(); ++i) {
        PlantGrowth& growth = plants[i]->growth;
        growth.model.castShadow(growth.light, std::nullopt, false);
        shadows[i] = growth.light.shadow;
        if (withSpace) spaces[i] = spaceGrid(growth.model, growth.light);
        if (quota > 0) coverage[i] = leafCoverage(growth.model, screen, top);
    }

    double total = 0;
    for (double c : coverage) total += c;
    // Needs the finished total, hence a loop of its own. Without a quota the covers stay 0 and
    // each plant gets 1.
    for (size_t i = 0; i < plants.size(); ++i)
        plants[i]->growth.model.crowding = quotaCrowding(coverage[i], total, quota, n);

    // Holds views into `shadows` and `spaces`, not copies, so those must not change while it is in
    // use. One list serves both kinds of grid and is emptied between them.
    std::vector<std::span<const double>> others;
    others.reserve(plants.size());
    for (size_t j = 0; j < plants.size(); ++j) {
        LightField& light = plants[j]->growth.light;
        others.clear();
        for (size_t i = 0; i < plants.size(); ++i)
            if (i != j) others.emplace_back(shadows[i]);
        light.setForeign(others);
        others.clear();
        for (size_t i = 0; i < spaces.size(); ++i)
            if (i != j) others.emplace_back(spaces[i]);
        light.setCrowd(others);
    }
}

void SharedLight::refresh(std::span<const std::shared_ptr<Plant>> plants, Size screen, double top,
                          const Weights& weights) {
    share(plants, screen, top, weights);
    for (const auto& plant : plants) plant->growth.model.castShadow(plant->growth.light, std::nullopt, true);
}

}  // namespace verdany
