#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/light_field.h"
#include "core/point.h"
#include "core/rect.h"

namespace verdany {

class Plant;
class Settings;

// The one light all plants on the desktop grow in: the ambient light with the shade of the desktop
// icons, the sun, the shade and the room of the other plants, and the crowding that holds each plant to
// its share of the desktop. It fills in what comes from outside a plant's own light field, and hands the
// icons to the model as supports for climbers. Every pass runs on the work queue; what it needs from the
// main thread comes in `Inputs`, gathered there and passed by value.
class SharedLight {
public:
    // What the pass over all plants weighs, as the settings hold it.
    struct Weights {
        LightTunables light;  // the weights of the other plants' shade and room
        double quota = 0;     // the share of the desktop the plants may cover together; 0 is no limit
    };

    struct Inputs {
        Size screen;                // the plants' screen in points
        std::vector<Rect> icons;    // desktop icons with their labels, in the screen's points
        double iconLight = 0.25;    // the least light left under an icon
        double top = 0;             // height of the top bar
        std::string sun = "above";  // "none" is no sun; anything else puts it above the plant
        Weights weights;
    };

    // The weights as `settings` hold them now.
    static Weights weights(const Settings& settings);

    // Width in points of the ambient light's fall-off at the screen's sides.
    static constexpr double edge = 24;
    // How far in points below the top bar the sun stands.
    static constexpr double sunBelowTop = 60;

    // The light that reaches one plant from its surroundings: ambient grid, sun and supports, then its own
    // shadow with the far grid.
    static void apply(Plant& plant, const Inputs& inputs);
    // The pass over all plants: every own shadow recast (the far grid left as it was), every model's
    // crowding from the quota, and every light field's foreign shade and crowding from the others, with
    // the weights handed to each light field.
    static void share(std::span<const std::shared_ptr<Plant>> plants, Size screen, double top,
                      const Weights& weights);
    // `share`, then every own shadow cast again with its far grid, so that both are complete after a
    // plant came, went or moved, or a weight changed.
    static void refresh(std::span<const std::shared_ptr<Plant>> plants, Size screen, double top,
                        const Weights& weights);
};

// The crowding, 0 to 1, of a plant covering `coverage` of the desktop while all `plants` together cover
// `total`, under the `quota` the plants may cover together (0 or less: no limit, so 1). Its allowance is
// what the quota leaves after the others, never less than an equal share; the plant is free up to 0.8 of
// it and fully crowded from 1.2 of it.
double quotaCrowding(double coverage, double total, double quota, int64_t plants);

}  // namespace verdany
