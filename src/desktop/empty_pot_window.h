#pragma once

#include <QImage>
#include <QRect>

#include "core/rect.h"
#include "desktop/empty_pot.h"
#include "platform/desktop_window.h"

namespace verdany {

// The window of one empty pot on the desktop, at the plant windows' level: it covers the pot's area
// and shows the pot's picture, new. It never takes the mouse: empty pots are handled in gardening mode,
// where the garden draws them itself.
class EmptyPotWindow : public DesktopWindow {
public:
    // Places the window around `pot` on the screen whose frame (Qt's global coordinates) is `screen`,
    // gives it the pot's picture at `scale` pixels per point unless it has that one already, and shows
    // it in front of the windows of its level.
    void showPot(const EmptyPot& pot, const QRect& screen, double scale);

    // The window's content in desktop points: the pot's area grown by 2 points, out to whole points.
    const Rect& contentRect() const { return content_; }
    // The pot's picture and where it lies in the window's y-up points.
    const QImage& picture() const { return picture_; }
    const Rect& pictureFrame() const { return pictureFrame_; }

    // The rectangle of the window around a pot's area: grown by 2 points, made integral outward.
    static Rect contentAround(const Rect& potArea);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Rect content_;
    Rect pictureFrame_;
    QImage picture_;
    std::string pictureKind_;
};

}  // namespace verdany
