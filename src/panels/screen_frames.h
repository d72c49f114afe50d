#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QRect>

#include "core/point.h"
#include "core/rect.h"
#include "platform/desktop_coordinates.h"

namespace verdany {

// One screen in screen points: its whole frame and the part that windows may use (without the panels a
// desktop keeps along its edges).
struct ScreenFrame {
    Rect frame;
    Rect visible;
    friend bool operator==(const ScreenFrame&, const ScreenFrame&) = default;
};

// The screens every floating window is placed on, in screen points: y up, origin at the lower left of
// the main screen, which is Qt's primary screen. Placement rules are functions of this list, so that they
// can be asked about screens that are not attached.
struct ScreenFrames {
    // In the system's order of screens.
    std::vector<ScreenFrame> screens;
    // The main screen's place in `screens`; none when there is none.
    std::optional<size_t> main;

    // The screens attached now.
    static ScreenFrames current();

    // The main screen's visible frame, or the first screen's when there is no main screen. With no
    // screen at all a rectangle of a common screen's size at the origin, so that a window placed in it
    // lands on the main screen once one is attached.
    Rect mainVisibleFrame() const;
    // The visible frame of the first screen whose frame holds `at`; the main one when none does.
    Rect visibleFrame(Point at) const;
    // The visible frame of the first screen whose frame holds `at`, else the main screen's, else none.
    std::optional<Rect> visibleFrameOrMain(Point at) const;
    // `rect` moved, at its size, into the visible frame under its centre with 8 points to spare, then
    // made whole points. The upper bounds come last: a rectangle larger than the frame keeps its right
    // and top edges 8 points inside and overhangs on the left and at the bottom.
    Rect clampedToScreen(const Rect& rect) const;
};

// The same three rules on the screens attached now.
Rect mainVisibleFrame();
Rect visibleFrame(Point at);
Rect clampedToScreen(const Rect& rect);

// The crossing between screen points and Qt's global coordinates.
DesktopCoordinates screenCoordinates();
Rect toScreenPoints(const QRectF& global);
Point toScreenPoints(QPointF global);
// A window frame in Qt's global coordinates for a rectangle in screen points, on whole points.
QRect toGlobalFrame(const Rect& screen);

// The smallest rectangle of whole points that holds `r`.
Rect integralRect(const Rect& r);

}  // namespace verdany
