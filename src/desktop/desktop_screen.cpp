/*
 * Reads a Qt screen into a frame, top bar and pixel ratio, and keeps the last reading. A real
 * screen and plain numbers both write size_, topBar_ and shape_ together, so the three agree
 * whichever route was used.
 */
#include "desktop/desktop_screen.h"

#include <algorithm>
#include <cmath>

#include <QScreen>

namespace verdany {

ScreenShape ScreenShape::of(const QScreen& screen) {
    const QRect frame = screen.geometry();
    // A frame top of 0 with an available top of 28 gives a bar of 28.
    return {.frame = frame,
            .topBar = static_cast<double>(std::max(0, screen.availableGeometry().top() - frame.top())),
            .pixelRatio = screen.devicePixelRatio()};
}

double DesktopScreen::pixelScale(bool sharp) const {
    return sharp && screen_ ? std::max(1.0, screen_->devicePixelRatio()) : 1.0;
}

void DesktopScreen::use(QScreen* screen) {
    if (!screen) {
        // Size, bar and shape keep their last values.
        screen_ = nullptr;
        return;
    }
    use(screen, ScreenShape::of(*screen));
}

void DesktopScreen::use(QScreen* screen, const ScreenShape& shape) {
    screen_ = screen;
    shape_ = shape;
    size_ = Size{static_cast<double>(shape.frame.width()), static_cast<double>(shape.frame.height())};
    topBar_ = shape.topBar;
}

void DesktopScreen::set(Size size, double topBar) {
    size_ = size;
    topBar_ = topBar;
    shape_ = {.frame = QRect(0, 0, static_cast<int>(std::lround(size.width)),
                             static_cast<int>(std::lround(size.height))),
              .topBar = topBar,
              .pixelRatio = shape_.pixelRatio};
}

}  // namespace verdany
