#pragma once

#include <functional>
#include <optional>

#include <QPointF>
#include <QWidget>

#include "timelapse/shift.h"

namespace verdany {

// The surface over the preview picture on which the user places the plant: a drag moves it, a scroll
// step zooms it, a rotate gesture (where the system sends one) turns a plant seen from a fixed side. It
// shows the open hand, and the closed hand while a drag runs. It knows nothing of the panel: its three
// handlers do the work.
class PlacementView : public QWidget {
public:
    explicit PlacementView(QWidget* parent = nullptr);

    // The drag's distance since the last drag event, in view points, x to the right and y upwards.
    std::function<void(Shift)> onMove;
    // The zoom factor of one scroll step.
    std::function<void(double)> onZoom;
    // The rotation of a rotate gesture in degrees, counter-clockwise positive.
    std::function<void(double)> onRotate;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<QPointF> last_;  // the last drag point; none while no drag runs
};

}  // namespace verdany
