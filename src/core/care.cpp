#include "core/care.h"

#include <algorithm>
#include <cmath>

#include "core/species.h"

namespace verdany {

int64_t Care::fallDays() const {
    return static_cast<int64_t>(std::ceil(static_cast<double>(riseDays) * 0.5));
}

double Care::leafFall() const {
    if (!(severity > 0) || dryDays <= 0) return 0;
    const double half = static_cast<double>(riseDays) * 0.5;
    const double r = half <= 1 ? 1.0 : std::min(static_cast<double>(dryDays) / half, 1.0);
    return std::min(severity, 1.0) * r;
}

double Care::budDeath() const {
    if (!harsh() || starveDays <= starveGrace) return 0;
    return std::min(static_cast<double>(starveDays - starveGrace) / static_cast<double>(starveSpan), 1.0);
}

double Care::vigorMultiplier() const {
    // Care keeps every level in 0..1; a stored or gifted model may hold any finite value, which is
    // read as the nearest bound so that no level can drive growth to an unbounded count.
    const double s = std::clamp(severity, 0.0, 1.0);
    const double w = std::clamp(water, 0.0, 1.0);
    const double n = std::clamp(nutrients, 0.0, 1.0);
    const double t = std::clamp(thirst, 0.0, 1.0);
    if (t >= 1 && s > 0) return 0;
    const double wet = std::clamp(w / 0.4, 0.0, 1.0);
    const double h = t >= 1 ? 0.0 : (0.4 + 1.2 * n) * wet * wet;
    const double g = (1 + 0.4 * w + 0.4 * n) * (1 - 0.5 * t);
    return s * h + (1 - s) * g;
}

std::vector<EventKind> Care::advance(const Species& species, bool potBroken) {
    water = std::max(water - 1 / std::max(species.waterCycles, 1.0), 0.0);
    nutrients = std::max(nutrients - 1 / std::max(species.nutrientCycles, 1.0), 0.0);

    if (water < thirstBelow)
        thirst = std::min(thirst + (1 - water / thirstBelow) * thirstRise, 1.0);
    else
        thirst = std::max(thirst - thirstRecover, 0.0);

    if (thirst <= 0)
        thirstDays = 0;
    else if (thirst < 1)
        thirstDays += 1;

    if (thirst >= 1) {
        // The length of the climb to full thirst paces the leaf fall of the dry spell that follows.
        if (dryDays == 0) riseDays = std::max(thirstDays, int64_t{1});
        dryDays += 1;
        starveDays = nutrients <= 0.02 ? starveDays + 1 : 0;
    } else {
        dryDays = 0;
        starveDays = 0;
    }

    sinceFall += 1;
    calmDays = thirst < 0.3 ? calmDays + 1 : 0;

    std::vector<EventKind> given;
    if (potBroken || !automatic) return given;
    if (water < autoThreshold) {
        water = 1;
        given.push_back(EventKind::autoWater());
    }
    if (nutrients < autoThreshold) {
        nutrients = 1;
        given.push_back(EventKind::autoFeed());
    }
    return given;
}

void Care::revive() {
    water = 1;
    nutrients = 1;
    thirst = 0;
    thirstDays = 0;
    riseDays = 0;
    dryDays = 0;
    starveDays = 0;
    sinceFall = 10000;
    calmDays = 10000;
}

}  // namespace verdany
