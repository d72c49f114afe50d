#pragma once

#include "desktop/prefs.h"
#include "platform/settings.h"

namespace verdany {

// How plant frames are drawn and paced. The switches that hide wood and leaves and choose 3D drawing, and
// the shades, are the debug panel's and live as long as the process; the rest are settings.
struct DrawingOptions {
    bool hideWood = false;
    bool hideLeaves = false;
    bool use3D = true;
    // Frames at the screen's pixel density rather than one pixel per point.
    bool sharp = true;
    // The cap on frames per second of one passage; 0 is the default cap.
    double maxFps = 0;
    // How many times per cycle the still wood of a flat plant is drawn afresh; 0 never between cycles.
    double slowPerCycle = 12;
    // The debug panel's shades: the depth darkening of solid species' leaves in the scenes built from now
    // on, and the shade the 3D renderers show.
    double depthShade = 0.25;
    double visualShade = 0.6;

    // The options as the settings hold them, with the switches at their defaults.
    static DrawingOptions fromSettings(const Settings& settings);
};

inline DrawingOptions DrawingOptions::fromSettings(const Settings& settings) {
    DrawingOptions options;
    options.sharp = settings.get(Prefs::retina);
    options.maxFps = settings.get(Prefs::maxFps);
    options.slowPerCycle = settings.get(Prefs::slowSteps);
    return options;
}

}  // namespace verdany
