/*
 * Draws the frames once in the constructor and afterwards only hands them out by tilt. A first
 * pass finds one box that holds the picture at each angle, and a second draws every frame into a
 * bitmap of that size. The shared size and hot spot keep the cursor from jumping between frames.
 */
#include "garden/tool_cursors.h"

#include <algorithm>
#include <cmath>

#include <QRectF>
#include <QTransform>

#include "render/srgb_context.h"

namespace verdany {

ToolCursors::ToolCursors(const ToolPicture& picture, Point anchor, double tilt, double scale) {
    const QRectF box(-anchor.x, -anchor.y, picture.width, picture.height);
    QRectF bounds;
    for (int i = 0; i < count; ++i) {
        QTransform turn;
        turn.rotateRadians(tilt * i / (count - 1));
        bounds = bounds.united(turn.mapRect(box));
    }
    // Room around the turned picture for its shadow.
    bounds.adjust(-5, -5, 5, 5);
    // Whole points, so that the anchor lands on the same pixel of every frame.
    const double minX = std::floor(bounds.left());
    // QRectF calls the smallest y its top; here y points up, so this is the lower edge and maxY
    // the upper one.
    const double minY = std::floor(bounds.top());
    const double maxX = std::ceil(bounds.right());
    const double maxY = std::ceil(bounds.bottom());
    const int pw = std::max(1, static_cast<int>(std::ceil((maxX - minX) * scale)));
    const int ph = std::max(1, static_cast<int>(std::ceil((maxY - minY) * scale)));
    for (int i = 0; i < count; ++i) {
        CursorPicture frame;
        if (auto ctx = sRGBContext(pw, ph, false)) {
            // These act on the picture from the last to the first: anchor to the origin, turn
            // about it, shift into the frame, scale to pixels.
            ctx->scale(scale, scale);
            ctx->translate(-minX, -minY);
            ctx->rotate(tilt * i / (count - 1));
            ctx->setShadow(Shadow{.offset = QPointF(2 * scale, -3 * scale),
                                  .blur = 3 * scale,
                                  .color = QColor::fromRgbF(0, 0, 0, 0.3f)});
            ctx->translate(-anchor.x, -anchor.y);
            if (picture.draw) picture.draw(*ctx);
            frame.image = ctx->makeImage();
            frame.image.setDevicePixelRatio(scale);
        }
        // The anchor, from the top left corner: the bounds' origin lies -minX right of it and its top
        // maxY above it.
        frame.hot = {-minX, maxY};
        frames.push_back(std::move(frame));
    }
}

const CursorPicture& ToolCursors::frame(double fraction) const {
    // Nearest frame: 0.5 gives 5.5, which rounds to 6.
    const int i = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * (count - 1)));
    return frames[static_cast<size_t>(i)];
}

}  // namespace verdany
