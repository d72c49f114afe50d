#include "desktop/desktop_screen.h"

#include <algorithm>

#include <QScreen>

namespace verdany {

double DesktopScreen::pixelScale(bool sharp) const {
    return sharp && screen_ ? std::max(1.0, screen_->devicePixelRatio()) : 1.0;
}

void DesktopScreen::use(QScreen* screen) {
    screen_ = screen;
    if (!screen) return;
    const QRect frame = screen->geometry();
    size_ = Size{static_cast<double>(frame.width()), static_cast<double>(frame.height())};
    topBar_ = std::max(0, screen->availableGeometry().top() - frame.top());
}

void DesktopScreen::set(Size size, double topBar) {
    size_ = size;
    topBar_ = topBar;
}

}  // namespace verdany
