#pragma once

#include "core/point.h"
#include "core/rect.h"

class QScreen;

namespace verdany {

// The screen the plants live on: its size in points and the height of the top bar (the panel a
// desktop keeps along the top). Main thread; set at launch and on screen changes.
class DesktopScreen {
public:
    QScreen* screen() const { return screen_; }
    Size size() const { return size_; }
    double topBar() const { return topBar_; }
    Rect rect() const { return {0, 0, size_.width, size_.height}; }
    // Pixels per point of drawing: the screen's device pixel ratio when `sharp` asks for it, else 1.
    double pixelScale(bool sharp) const;

    // Takes the geometry of `screen`.
    void use(QScreen* screen);
    // A screen of `size` with a top bar of `topBar` points and no Qt screen behind it (tests).
    void set(Size size, double topBar);

private:
    QScreen* screen_ = nullptr;
    Size size_;
    double topBar_ = 0;
};

}  // namespace verdany
