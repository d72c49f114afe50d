#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>

class QPainter;
class QTimer;

namespace verdany {

class Layer;

// Draws a tree of layers into a view and runs its animations. The root layer covers the view, its
// points those of the view with the origin at its lower left and y up. While an animation runs the host
// ticks at the fastest frame rate the running animations ask for, and at each tick asks the view to
// repaint only where an animated layer was or now is; when nothing runs, no timer runs at all. Changes
// made to layers repaint where they show. Main thread.
class LayerHost {
public:
    struct Services {
        // Seconds on a steady clock; the host's animations run on it.
        std::function<double()> clock = steadySeconds;
        // Asks the view to repaint a rectangle, in the view's y-down points.
        std::function<void(const QRectF&)> repaint;
    };
    explicit LayerHost(Services services);
    ~LayerHost();
    LayerHost(const LayerHost&) = delete;
    LayerHost& operator=(const LayerHost&) = delete;

    static double steadySeconds();

    const std::shared_ptr<Layer>& root() const { return root_; }
    // The view's size in points; the root's bounds follow it.
    void setSize(QSizeF size);
    QSizeF size() const { return size_; }

    // Draws the tree into `painter`, whose coordinates are the view's y-down points, where it meets
    // `dirty` (in the same points).
    void paint(QPainter& painter, const QRectF& dirty);

    // One frame: the animated layers repaint where they were and where they are now, ended animations
    // are taken off, their completions run in the order the animations ended, and the next frame is
    // planned. The timer calls it; tests call it with their own clock.
    void tick();
    // When the next frame is planned, on the host's clock; none while no animation is left.
    std::optional<double> nextFrame() const { return next_; }
    bool ticking() const;
    int64_t ticks() const { return ticks_; }
    // The time at which layers are drawn: the time of the last tick or added animation.
    double frameTime() const { return frameTime_; }

private:
    friend class Layer;

    // Where `layer` and its sublayers draw now, in the root's points.
    QRectF visibleRect(const Layer& layer) const;
    QRectF visibleRect(const Layer& layer, double time) const;
    void invalidate(const QRectF& rootRect);
    void track(Layer& layer);
    void untrack(Layer& layer);
    // Moves the frame time to the clock's time, repainting every animated layer where it was drawn and
    // where it is now, and returns it. Animations start at it.
    double advance();
    // An animation was added: draws from now and plans the next frame.
    void animationsChanged();
    void plan();

    Services services_;
    std::shared_ptr<Layer> root_;
    QSizeF size_;
    std::vector<Layer*> animated_;
    std::unique_ptr<QTimer> timer_;
    std::optional<double> next_;
    double frameTime_ = 0;
    int64_t ticks_ = 0;
};

}  // namespace verdany
