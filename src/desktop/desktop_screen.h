#pragma once

#include <QRect>

#include "core/point.h"
#include "core/rect.h"

class QScreen;

namespace verdany {

// What of a screen the plants depend on: its frame in Qt's global points, the height of its top bar and
// its pixels per point. A change of any of them moves, rescales or redraws the plants.
struct ScreenShape {
    QRect frame;
    double topBar = 0;
    double pixelRatio = 1;

    // The shape of `screen` now.
    static ScreenShape of(const QScreen& screen);
    friend bool operator==(const ScreenShape&, const ScreenShape&) = default;
};

// The screen the plants live on: its size in points and the height of the top bar (the panel a
// desktop keeps along the top). Main thread; set at launch and on screen changes.
class DesktopScreen {
public:
    QScreen* screen() const { return screen_; }
    Size size() const { return size_; }
    double topBar() const { return topBar_; }
    Rect rect() const { return {0, 0, size_.width, size_.height}; }
    // The shape last taken.
    const ScreenShape& shape() const { return shape_; }
    // Pixels per point of drawing: the screen's device pixel ratio when `sharp` asks for it, else 1.
    double pixelScale(bool sharp) const;

    // Takes the geometry of `screen`.
    void use(QScreen* screen);
    // Takes `shape` as the shape of `screen`, which tests may leave null.
    void use(QScreen* screen, const ScreenShape& shape);
    // A screen of `size` with a top bar of `topBar` points and no Qt screen behind it (tests).
    void set(Size size, double topBar);

private:
    QScreen* screen_ = nullptr;
    Size size_;
    double topBar_ = 0;
    ScreenShape shape_;
};

}  // namespace verdany
