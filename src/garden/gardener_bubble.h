#pragma once

#include <memory>

#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include "core/point.h"
#include "core/rect.h"

class QPushButton;

namespace verdany {

class Garden;
class GardenView;
class GlassBox;
class Plant;

// The small glass bubble with the button "Chiama il giardiniere" that shows beside a dead plant while
// the pointer rests over it in the garden. It stands in the garden window, over the view and the
// palette, and watches the pointer while it shows: it goes when the pointer leaves both the plant's zone
// and the bubble, or when the plant is revived or gone. Owned by the garden. Main thread.
class GardenerBubble {
public:
    explicit GardenerBubble(Garden& garden);
    ~GardenerBubble();
    GardenerBubble(const GardenerBubble&) = delete;
    GardenerBubble& operator=(const GardenerBubble&) = delete;

    // The seconds between two steps of the watch.
    static constexpr double watchSeconds = 0.15;

    // The pointer moved to the model point `at` of the view with nothing carried or dragged: over the
    // zone of a dead plant the gardener is not working on, the bubble offers the gardener for it. Nothing
    // while a question waits for its answer.
    void update(const GardenView& view, Point at);
    // Shows the bubble for `plant` beside `near` (Qt's global coordinates) and starts its watch.
    void show(const std::shared_ptr<Plant>& plant, const QRectF& near);
    // The watch step with the pointer where it is now.
    void tick();
    // The watch step with the pointer at `pointer` (Qt's global coordinates).
    void watch(QPoint pointer);
    // The button: the bubble goes and the gardener is asked for.
    void tapped();
    void hide();

    bool visible() const;
    // The plant the bubble offers the gardener for; none when it is hidden or the plant is gone.
    std::shared_ptr<Plant> plant() const;
    // The bubble's frame in Qt's global coordinates; empty before it first showed.
    QRectF frame() const;
    QPushButton* button() const { return button_; }

    // Where a bubble of `size` stands beside `near` in desktop points (y up): 10 points to its right, or
    // to its left when the right would come within 4 points of the visible frame's edge; its middle level
    // with the top of `near`, kept 4 points inside the visible frame, the top edge first.
    static Rect place(const Rect& near, Size size, const Rect& visible);

private:
    void build();

    Garden& garden_;
    QPointer<GlassBox> panel_;
    QPushButton* button_ = nullptr;
    QTimer timer_;
    std::weak_ptr<Plant> plant_;
    // The plant's zone on the screen (Qt's global coordinates).
    QRectF zone_;
};

}  // namespace verdany
