/*
 * Shades film states one after another in a single light field, made on first use.
 */
#include "timelapse/film_light.h"

#include "core/growth_model.h"

namespace verdany {

LightField filmLight(const Size& screen, const GrowthModel& first) {
    return LightField(screen, 8 * first.scale);
}

void shadeFilmState(std::optional<LightField>& light, const Size& screen, GrowthModel& model) {
    if (!light) light.emplace(filmLight(screen, model));
    // Sun and ambient are set before the shadow is cast into the field.
    light->sun = Point{model.base.x, screen.height - 60};
    light->setAmbient(model.base.y, {}, 0.25, 24, 0);
    model.castShadow(*light, std::nullopt, true);
}

}  // namespace verdany
