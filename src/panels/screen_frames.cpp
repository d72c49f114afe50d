/*
 * Takes a snapshot of the attached screens, converts it to screen points and answers from it where
 * a window may stand. The methods of the list look only at its own entries, while the free
 * functions of the same names take a new snapshot at each call. The conversions likewise build
 * their coordinates anew from the primary screen, so a changed screen setup counts from the next
 * call on.
 */
#include "panels/screen_frames.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QScreen>

namespace verdany {
namespace {

constexpr double kMargin = 8;

// The rectangle of a common screen that stands in while no screen is attached.
constexpr Rect kNoScreen{0, 0, 1440, 900};

Rect fromQRectF(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// Whether `p` lies on the screen's frame, its far edges left out, as a point belongs to one screen.
bool holds(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

}  // namespace

// The edges are rounded, not the size: x 10.4 with width 99.2 ends at 109.6, so it becomes 10 with
// width 100. Rounding down also holds for negative origins: -0.5 becomes -1.
Rect integralRect(const Rect& r) {
    const double x0 = std::floor(r.minX());
    const double y0 = std::floor(r.minY());
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

ScreenFrames ScreenFrames::current() {
    ScreenFrames list;
    const DesktopCoordinates coordinates = screenCoordinates();
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Read before the entry is added, the size of the list is the index this screen will have.
        // Without a primary screen `main` stays empty.
        if (screen == primary) list.main = list.screens.size();
        list.screens.push_back(
            {.frame = fromQRectF(coordinates.fromQt(QRectF(screen->geometry()))),
             .visible = fromQRectF(coordinates.fromQt(QRectF(screen->availableGeometry())))});
    }
    return list;
}

Rect ScreenFrames::mainVisibleFrame() const {
    // Both fields are open to callers, so the index is checked against the list before it is used.
    if (main && *main < screens.size()) return screens[*main].visible;
    if (!screens.empty()) return screens.front().visible;
    return kNoScreen;
}

Rect ScreenFrames::visibleFrame(Point at) const {
    for (const ScreenFrame& screen : screens)
        if (holds(screen.frame, at)) return screen.visible;
    return mainVisibleFrame();
}

std::optional<Rect> ScreenFrames::visibleFrameOrMain(Point at) const {
    for (const ScreenFrame& screen : screens)
        if (holds(screen.frame, at)) return screen.visible;
    if (main && *main < screens.size()) return screens[*main].visible;
    return std::nullopt;
}

// On a visible frame of 1440 by 900 at the origin, a rectangle of 200 by 100 at (1400, -20) moves
// to (1232, 8): x is capped at 1440 - 200 - 8, and y is raised to the margin. If its centre lies
// on no screen, the main visible frame is used.
Rect ScreenFrames::clampedToScreen(const Rect& rect) const {
    const Rect visible = visibleFrame({rect.minX() + rect.width / 2, rect.minY() + rect.height / 2});
    Rect r{rect.minX(), rect.minY(), std::abs(rect.width), std::abs(rect.height)};
    r.x = std::max(r.x, visible.minX() + kMargin);
    r.x = std::min(r.x, visible.maxX() - r.width - kMargin);
    r.y = std::max(r.y, visible.minY() + kMargin);
    r.y = std::min(r.y, visible.maxY() - r.height - kMargin);
    return integralRect(r);
}

Rect mainVisibleFrame() {
    return ScreenFrames::current().mainVisibleFrame();
}

Rect visibleFrame(Point at) {
    return ScreenFrames::current().visibleFrame(at);
}

Rect clampedToScreen(const Rect& rect) {
    return ScreenFrames::current().clampedToScreen(rect);
}

DesktopCoordinates screenCoordinates() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return DesktopCoordinates(
        primary ? primary->geometry()
                : QRect(0, 0, static_cast<int>(kNoScreen.width), static_cast<int>(kNoScreen.height)));
}

Rect toScreenPoints(const QRectF& global) {
    return fromQRectF(screenCoordinates().fromQt(global));
}

Point toScreenPoints(QPointF global) {
    const QPointF p = screenCoordinates().fromQt(global);
    return {p.x(), p.y()};
}

QRect toGlobalFrame(const Rect& screen) {
    return screenCoordinates().windowFrame(QRectF(screen.x, screen.y, screen.width, screen.height));
}

}  // namespace verdany
