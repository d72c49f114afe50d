#pragma once

#include <QWidget>

#include "core/point.h"

namespace verdany {

class Garden;
class GardenView;

// The borderless full-screen window of gardening mode. Unlike the plant windows it takes the mouse and
// the keyboard and stands above the other windows; its content is the garden view. Closing it only
// hides it.
class GardenWindow : public QWidget {
public:
    // A window over `frame` (Qt's global coordinates) of `size` points, drawn at `scale` pixels per point.
    GardenWindow(Garden* garden, const QRect& frame, Size size, double scale, double floorY);

    GardenView* const view;

    // Shows the window in front, active, with the view taking the keys.
    void showInFront();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace verdany
