// Launch, timer and quit steps whose subsystems are not part of the shell yet. Each is called from
// its place in the launch, so that filling it in is all it takes.

#include "app/app_delegate.h"

namespace verdany {

// The render layer's `draw3D` follows `use3D` here.
void AppDelegate::mirrorDrawingSwitches() {}

// LightField's `foreignShade` and `foreignSpace` are set here from the settings "foreignShade" (0.5)
// and "foreignSpace" (0.6), read with `Prefs::doubleValue`.
void AppDelegate::setGrowthTunables() {}

// Sleep, wake, screen-saver and screen-change notifications start here.
void AppDelegate::watchScreen() {}

// The interrupted cycle of plant time resumes here.
void AppDelegate::resumeCycle() {}

// The performance report of the 30-second timer.
void AppDelegate::report(bool /*quiet*/) {}

// The remaining screen-on seconds of the running cycle go to the settings here, before a save.
void AppDelegate::saveCycleRemaining() {}

// Reading of the desktop icons that shade the plants.
void AppDelegate::readIcons() {}

// The timer of falling leaves.
void AppDelegate::startLeafTimer() {}

// The first frame of the plant windows.
void AppDelegate::scheduleFrame() {}

}  // namespace verdany
