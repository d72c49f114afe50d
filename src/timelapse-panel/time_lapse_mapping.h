#pragma once

#include <cstdint>

#include <QColor>

#include "timelapse-panel/time_lapse_choice.h"
#include "timelapse-panel/time_lapse_pictures.h"
#include "timelapse/time_lapse_options.h"

// The pure part of turning the user's choice into the maker's options: what follows from the choice, the
// pictures at hand and the plant alone. No state, any thread; the preview, the films, the photos and the
// size estimate all go through it, so that each shows what the others make.
//
// FIXME: the time-lapse panel's own `options()` gathers its state on the main thread (the loaded
// pictures, and the size of the plants' screen as `desktopScreen`, none without one), calls `options`
// below with `isSolid` and `todayDegrees`, then adds what depends on the panel alone: `icons` =
// `fakeIcons(...)` when `choice.icons` is fake, `tools` = its tool pauses are not none and `careTools` =
// they are all, `clock` = `choice.clock`, the localized "giorni" and "Giorno" as `dayUnit` and `dayWord`,
// and `signatureSize` 0.17.
namespace verdany::time_lapse_mapping {

// What the mapping needs of the plant being filmed.
struct Plant {
    bool solid = false;       // drawn as a 3D mesh, so that it can be filmed from a side
    double todayDegrees = 0;  // its view angle today, for a fixed side with no angle of its own
};

// The backdrop colour at `index` of `TimeLapseChoice::colors`, an index out of the table taken as the
// nearest end, opaque sRGB.
QColor backdropColor(int64_t index);

// `TimeLapseOptions()` with the format, the target length, the backdrop, the names of the icons, the
// plant's place and zoom, and the side set from the choice. A picture backdrop takes the chosen scene
// (the first colour while that scene is not loaded), else the desktop picture with its screen when the
// choice wants it and it is loaded, else the picture file, else the first colour. A flat plant keeps the
// current side. The clock, the tools, the icons and the signature stay at their defaults.
TimeLapseOptions options(const TimeLapseChoice& choice, const TimeLapsePictures& pictures,
                         const Plant& plant);

}  // namespace verdany::time_lapse_mapping
