#pragma once

#include "desktop/prefs.h"

namespace verdany {

// How plant frames are drawn and paced. The switches that hide wood and leaves and choose 3D drawing are
// the debug panel's and live as long as the process; the rest are settings.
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

    // The options as the settings hold them, with the switches at their defaults.
    static DrawingOptions fromSettings();
};

inline DrawingOptions DrawingOptions::fromSettings() {
    DrawingOptions options;
    options.sharp = Prefs::retina.get();
    options.maxFps = Prefs::maxFps.get();
    options.slowPerCycle = Prefs::slowSteps.get();
    return options;
}

}  // namespace verdany
