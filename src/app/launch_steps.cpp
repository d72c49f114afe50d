// Launch, timer and quit steps whose subsystems are not part of the shell yet. Each is called from
// its place in the launch, so that filling it in is all it takes.

#include <QPointer>

#include "app/app_delegate.h"
#include "base/log.h"
#include "app/plant.h"
#include "platform/screen_watch.h"
#include "render/plant3d_renderer.h"

namespace verdany {

void AppDelegate::mirrorDrawingSwitches() {
    draw3D = use3D;
}

// LightField's `foreignShade` and `foreignSpace` are set here from the settings "foreignShade" (0.5)
// and "foreignSpace" (0.6), read with `Prefs::doubleValue`.
void AppDelegate::setGrowthTunables() {}

void AppDelegate::watchScreen() {
    QPointer<AppDelegate> self(this);
    screenWatch_ = std::make_unique<ScreenWatch>(
        [self](std::optional<bool> asleep, std::optional<bool> saver) {
            if (self) self->setScreen(asleep, saver);
        },
        [self] {
            if (self) self->screenChanged();
        });
    for (const std::string& problem : screenWatch_->problems()) log(problem);
}

// The performance report of the 30-second timer.
void AppDelegate::report(bool /*quiet*/) {}

// Reading of the desktop icons that shade the plants.
void AppDelegate::readIcons() {}

// The timer of falling leaves.
void AppDelegate::startLeafTimer() {}

// Screen sizes, the menu-bar height and every plant's light follow a screen change here.
void AppDelegate::screenChanged() {}

// The menu-bar item's menu is rebuilt here from the plants and the speed.
void AppDelegate::rebuildMenu() {}

// The light and room shared between plants are computed here before each growth step.
void AppDelegate::shareLight(const std::vector<std::shared_ptr<Plant>>& /*plants*/, Size /*screen*/,
                             double /*top*/) {}

}  // namespace verdany
