#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QWidget>

#include "core/rect.h"
#include "platform/desktop_window.h"
#include "platform/layer_host.h"
#include "pots/pot_wear_layers.h"

namespace verdany {

// One picture in a plant window: an image placed in the view's points (origin at its lower left,
// y up). The image's device pixel ratio says how many of its pixels make a point.
struct ViewLayer {
    QImage contents;
    Rect frame;
    bool hidden = false;
};

// The content of a plant window: the plant's picture with the pot's picture over it, or under it for
// a climbing plant that grows over its pot, and over both the layers of what falls in the window.
class TreeView : public QWidget {
public:
    explicit TreeView(QWidget* parent);

    // Falling leaves and petals, and in the flower window the fallen flowers.
    LayerHost layers;

    // The plant's last frame, drawn offscreen and read back.
    ViewLayer plantLayer;
    // The pot layer of the plant window: its frame places the pot's picture, which `wear` draws.
    ViewLayer pot;
    // The pot drawn below the plant rather than over it.
    bool potBelow = false;

    // The pot with its wear, in the pot layer; made on first use, and repainted whenever it changes.
    PotWearLayers& wear();

    // Runs once, after the first paint that had a plant picture to show.
    std::function<void()> onFirstPicture;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintPot(QPainter& painter);

    std::unique_ptr<PotWearLayers> wear_;
};

// The transparent window of one plant on the desktop, and of the fallen flowers.
class TreeWindow : public DesktopWindow {
public:
    // A window whose content has `frame`, in Qt's global coordinates; not shown yet.
    explicit TreeWindow(const QRect& frame);

    TreeView* const view;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Plant windows are destroyed on the main thread even when the last reference to their plant goes
// away in a job on another queue.
struct TreeWindowDeleter {
    void operator()(TreeWindow* window) const;
};
using TreeWindowPtr = std::unique_ptr<TreeWindow, TreeWindowDeleter>;

}  // namespace verdany
