/*
 * Keeps three things in step: the frame time that layers are drawn at, the list of animated
 * layers, and a single-shot timer for the next frame. A tick moves the frame time and repaints
 * what moved, takes off what has ended, plans the next frame and last runs the completions.
 * Painting reads only the stored frame time, so repaints between ticks show the same moment.
 * Rectangles are worked out in the root's y-up points and flipped just before they go to the view.
 */
#include "platform/layer_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QPainter>
#include <QTimer>

#include "platform/layer.h"
#include "platform/layer_frame_policy.h"
#include "platform/layer_painting.h"

namespace verdany {
namespace {

// The frame rates of an animation: its own, else the fastest one of its members asks for.
FrameRateRange rateOf(const LayerAnimation& animation) {
    FrameRateRange rate = animation.frameRate;
    if (rate.preferred > 0 || rate.maximum > 0) return rate;
    for (const LayerAnimation& member : animation.members) {
        const FrameRateRange r = rateOf(member);
        // Nested groups are searched too, and a later member replaces the pick only when it is
        // strictly faster.
        if (r.chosen(0) > rate.chosen(0)) rate = r;
    }
    return rate;
}

}  // namespace

LayerHost::LayerHost(Services services) : services_(std::move(services)), root_(Layer::make()) {
    // With its anchor at (0, 0) and its position left at the default (0, 0), the root keeps its
    // lower left corner at the origin however its bounds grow.
    root_->anchor_ = {0, 0};
    root_->host_ = this;
    frameTime_ = services_.clock();
}

LayerHost::~LayerHost() {
    animated_.clear();
    // Others may hold the root's shared pointer beyond the host's life, so no layer of the tree
    // may keep a pointer back to it.
    root_->host_ = nullptr;
    for (const auto& layer : root_->sublayers_) layer->detach();
}

double LayerHost::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LayerHost::setSize(QSizeF size) {
    if (size == size_) return;
    size_ = size;
    root_->bounds_ = QRectF(QPointF(0, 0), size);
    if (services_.repaint) services_.repaint(QRectF(QPointF(0, 0), size));
}

void LayerHost::paint(QPainter& painter, const QRectF& dirty) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Together with the scale this takes a y-up point (x, y) to (x, height - y): in a view 100
    // high, y = 0 lands on the bottom edge at 100.
    painter.translate(0, size_.height());
    painter.scale(1, -1);
    paintLayer(painter, *root_, {.time = frameTime_, .dirty = dirty});
    painter.restore();
}

QRectF LayerHost::visibleRect(const Layer& layer) const {
    return visibleRect(layer, frameTime_);
}

QRectF LayerHost::visibleRect(const Layer& layer, double time) const {
    const QRectF painted = layer.paintedRect(time);
    if (painted.isEmpty()) return {};
    LayerTransform toRoot = LayerTransform::identity();
    // Goes from the layer outwards, adding each superlayer's step after the ones before; it stops
    // short of the root, whose points are the result's.
    for (const Layer* up = &layer; up && up != root_.get(); up = up->superlayer_)
        toRoot = toRoot.then(up->toSuperlayer(time));
    return toRoot.mapRect(painted);
}

void LayerHost::invalidate(const QRectF& rect) {
    if (rect.isEmpty() || !services_.repaint) return;
    // A point more on every side for the antialiased edges, and whole points.
    const QRectF flipped(rect.x() - 1, size_.height() - rect.y() - rect.height() - 1, rect.width() + 2,
                         rect.height() + 2);
    const QRectF view(QPointF(0, 0), size_);
    // Until a size is set there is no view to cut to, so the rectangle passes uncut.
    const QRectF shown = size_.isEmpty() ? flipped : flipped.intersected(view);
    if (shown.isEmpty()) return;
    services_.repaint(QRectF(QPointF(std::floor(shown.left()), std::floor(shown.top())),
                             QPointF(std::ceil(shown.right()), std::ceil(shown.bottom()))));
}

void LayerHost::track(Layer& layer) {
    if (std::find(animated_.begin(), animated_.end(), &layer) == animated_.end()) animated_.push_back(&layer);
}

void LayerHost::untrack(Layer& layer) {
    animated_.erase(std::remove(animated_.begin(), animated_.end(), &layer), animated_.end());
}

double LayerHost::advance() {
    const double now = services_.clock();
    if (now == frameTime_) return now;
    const double before = frameTime_;
    for (Layer* layer : std::vector(animated_)) {
        if (!layer->hasLiveAnimations()) continue;
        // The old place is repainted to wipe the layer away and the new one to draw it; leaving
        // out either would leave a trail or a gap.
        invalidate(visibleRect(*layer, before));
        invalidate(visibleRect(*layer, now));
    }
    frameTime_ = now;
    return now;
}

void LayerHost::tick() {
    ++ticks_;
    const double now = advance();
    std::vector<Layer::Ended> ended;
    // Walks a copy because `untrack` erases from `animated_` inside the loop.
    for (Layer* layer : std::vector(animated_)) {
        const size_t had = ended.size();
        layer->collectEnded(now, ended);
        if (ended.size() == had) continue;
        // `advance` measured the layer with these animations still on it. Taking them off can make
        // it jump to its own values, so it is measured again.
        invalidate(visibleRect(*layer, now));
        if (layer->animations_.empty()) untrack(*layer);
    }
    std::stable_sort(ended.begin(), ended.end(), [](const Layer::Ended& a, const Layer::Ended& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    // Planned before the completions, which come from a local list and may themselves add or
    // remove animations; by then the host's own state is settled.
    plan();
    for (Layer::Ended& e : ended)
        if (e.completion) e.completion(true);
}

bool LayerHost::ticking() const {
    return timer_ && timer_->isActive();
}

void LayerHost::animationsChanged() {
    plan();
}

void LayerHost::plan() {
    std::vector<AnimationWindow> windows;
    for (const Layer* layer : animated_) {
        for (const Layer::Running& running : layer->animations_) {
            // A kept animation that has ended still shows its value but needs no more frames, so
            // it must not hold the timer awake.
            if (running.ended || !running.start) continue;
            windows.push_back({.begin = *running.start + running.animation.beginTime,
                               .end = *running.start + running.animation.end(),
                               .rate = rateOf(running.animation)});
        }
    }
    next_ = nextLayerFrame(windows, frameTime_);
    if (!next_) {
        if (timer_) timer_->stop();
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        // The timer fires once per start, so the animation goes on only because each tick ends in
        // `plan`. The host owns the timer, which keeps `this` valid in the call.
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { tick(); });
    }
    const double wait = std::max(0.0, *next_ - services_.clock());
    // Rounds up so that the tick is not asked for before its frame: 16.67 ms becomes 17. The cap
    // keeps a very long or infinite wait within an int; the early tick then simply plans again.
    timer_->start(static_cast<int>(std::min(std::ceil(wait * 1000), 2.0e9)));
}

}  // namespace verdany
