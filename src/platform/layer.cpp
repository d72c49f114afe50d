/*
 * Keeps a tree of layers and works out what each shows at a given time, from its own values and
 * the animations on it, and how much area that covers. Setters go through change, which has the
 * host repaint the area before and after; without a host they only store. Joining a hosted tree
 * passes the host down the subtree and starts waiting animations, and leaving it clears the host
 * again. Sampling changes nothing: finished animations are dropped or marked only by collectEnded,
 * which hands their completions to its caller.
 */
#include "platform/layer.h"

#include <algorithm>
#include <cmath>

#include "platform/layer_host.h"

namespace verdany {
namespace {

// The order in which animations were added, across all layers, so that completions that fall in one
// tick run in the order their animations were added.
uint64_t nextOrder() {
    static uint64_t order = 0;
    return ++order;
}

// A stroke without width counts as nothing, and neither does a shadow alone, since paintedRect
// derives the shadow from what is painted.
bool drawsOwn(const Layer& layer) {
    if (layer.backgroundColor().alpha() > 0 || !layer.contents().isNull()) return true;
    const std::optional<LayerShape>& shape = layer.shape();
    return shape && !shape->path.isEmpty() && (shape->fill || (shape->stroke && shape->lineWidth > 0));
}

}  // namespace

// removeFromSuperlayer calls shared_from_this, which needs a layer owned by a shared_ptr from the
// start.
std::shared_ptr<Layer> Layer::make() {
    return std::shared_ptr<Layer>(new Layer());
}

// Other owners may keep a sublayer alive after this layer, so its raw pointers to parent and host
// are cleared here and cannot dangle.
Layer::~Layer() {
    if (host_) host_->untrack(*this);
    for (const auto& sublayer : sublayers_) {
        sublayer->superlayer_ = nullptr;
        sublayer->detach();
    }
}

// Both rectangles are needed: a layer that moves or shrinks uncovers an area that its new
// rectangle no longer includes.
template <class Mutate>
void Layer::change(Mutate mutate) {
    if (!host_) {
        mutate();
        return;
    }
    const QRectF before = host_->visibleRect(*this);
    mutate();
    host_->invalidate(before);
    host_->invalidate(host_->visibleRect(*this));
}

void Layer::setBounds(const QRectF& bounds) {
    change([&] { bounds_ = bounds; });
}

void Layer::setPosition(QPointF position) {
    change([&] { position_ = position; });
}

void Layer::setAnchorPoint(QPointF anchor) {
    change([&] { anchor_ = anchor; });
}

// The anchor is a fraction of the bounds and lands on position. With bounds (0, 0, 100, 50),
// anchor (0.5, 0.5), position (200, 100) and no transform, the shift by (-50, -25) and then (200,
// 100) gives (150, 75, 100, 50).
QRectF Layer::frame() const {
    const QPointF anchor(bounds_.x() + anchor_.x() * bounds_.width(),
                         bounds_.y() + anchor_.y() * bounds_.height());
    return LayerTransform::translation(-anchor.x(), -anchor.y())
        .then(transform_)
        .then(LayerTransform::translation(position_.x(), position_.y()))
        .mapRect(bounds_);
}

// Keeps the origin of the bounds and ignores the transform. Frame (10, 20, 100, 50) with anchor
// (0.5, 0.5) sets position to (60, 45); a negative width or height is turned positive first.
void Layer::setFrame(const QRectF& frame) {
    const QRectF r = frame.normalized();
    change([&] {
        bounds_.setSize(r.size());
        position_ = {r.x() + anchor_.x() * r.width(), r.y() + anchor_.y() * r.height()};
    });
}

void Layer::setTransform(const LayerTransform& transform) {
    change([&] { transform_ = transform; });
}

void Layer::setOpacity(double opacity) {
    change([&] { opacity_ = opacity; });
}

void Layer::setHidden(bool hidden) {
    change([&] { hidden_ = hidden; });
}

void Layer::setZPosition(double z) {
    change([&] { zPosition_ = z; });
}

void Layer::setContents(QImage contents) {
    change([&] { contents_ = std::move(contents); });
}

void Layer::setContentsScale(double scale) {
    change([&] { contentsScale_ = scale; });
}

void Layer::setBackgroundColor(const QColor& color) {
    change([&] { background_ = color; });
}

void Layer::setCornerRadius(double radius) {
    change([&] { cornerRadius_ = radius; });
}

void Layer::setMasksToBounds(bool on) {
    change([&] { masksToBounds_ = on; });
}

void Layer::setShadow(const LayerShadow& shadow) {
    change([&] { shadow_ = shadow; });
}

void Layer::setShape(std::optional<LayerShape> shape) {
    change([&] { shape_ = std::move(shape); });
}

void Layer::setMask(std::shared_ptr<Layer> mask) {
    change([&] { mask_ = std::move(mask); });
}

LayerValue Layer::value(LayerProperty property) const {
    switch (property) {
        case LayerProperty::position:
            return position_;
        case LayerProperty::opacity:
            return opacity_;
        case LayerProperty::transform:
            return transform_;
        case LayerProperty::rotation:
            return rotation();
        case LayerProperty::backgroundColor:
            return background_;
    }
    return opacity_;
}

// A value of another type than the property's is ignored and the layer stays as it was.
void Layer::set(LayerProperty property, const LayerValue& value) {
    switch (property) {
        case LayerProperty::position:
            if (const auto* p = std::get_if<QPointF>(&value)) setPosition(*p);
            break;
        case LayerProperty::opacity:
            if (const auto* x = std::get_if<double>(&value)) setOpacity(*x);
            break;
        case LayerProperty::transform:
            if (const auto* t = std::get_if<LayerTransform>(&value)) setTransform(*t);
            break;
        case LayerProperty::rotation:
            if (const auto* x = std::get_if<double>(&value)) setRotation(*x);
            break;
        case LayerProperty::backgroundColor:
            if (const auto* c = std::get_if<QColor>(&value)) setBackgroundColor(*c);
            break;
    }
}

// Gives sublayers_.size() for a layer that is not among them, which the insertions take as the end
// of the list.
size_t Layer::indexOf(const Layer& sublayer) const {
    auto at = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [&](const std::shared_ptr<Layer>& s) { return s.get() == &sublayer; });
    return static_cast<size_t>(at - sublayers_.begin());
}

// Refuses this layer itself and its ancestors, since a cycle would make the recursive walks
// endless, and a layer that is the root of its host.
bool Layer::canAdopt(const Layer& layer) const {
    for (const Layer* up = this; up; up = up->superlayer_)
        if (up == &layer) return false;
    return !(layer.host_ && layer.host_->root().get() == &layer);
}

// The layer must already be in sublayers_. It is attached before its rectangle is asked for, so
// that its animations have start times by then.
void Layer::adopt(const std::shared_ptr<Layer>& layer) {
    layer->superlayer_ = this;
    if (!host_) return;
    layer->attach(host_);
    host_->invalidate(host_->visibleRect(*layer));
    host_->animationsChanged();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index) {
    if (!layer || !canAdopt(*layer)) return;
    layer->removeFromSuperlayer();
    // Clamped after the removal, which shortens the list when the layer was already here: with
    // three sublayers, addSublayer of the first asks for index 3 and gets 2.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    adopt(layer);
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer& sibling) {
    if (!layer || layer.get() == &sibling || !canAdopt(*layer)) return;
    // Removed before the index is looked up, so that the index fits the shortened list. Moving a
    // below c in [a, b, c] finds c at 1 in [b, c] and gives [b, a, c]; index 2 from the full list
    // would put it above c.
    layer->removeFromSuperlayer();
    insertSublayer(std::move(layer), indexOf(sibling));
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer& sibling) {
    if (!layer || layer.get() == &sibling || !canAdopt(*layer)) return;
    layer->removeFromSuperlayer();
    const size_t at = indexOf(sibling);
    insertSublayer(std::move(layer), at < sublayers_.size() ? at + 1 : at);
}

void Layer::setSublayers(std::vector<std::shared_ptr<Layer>> layers) {
    // Goes through a copy, because removeFromSuperlayer erases from sublayers_ itself.
    for (const auto& old : std::vector(sublayers_))
        if (std::find(layers.begin(), layers.end(), old) == layers.end()) old->removeFromSuperlayer();
    std::vector<std::shared_ptr<Layer>> ordered;
    std::vector<std::shared_ptr<Layer>> adopted;
    for (auto& layer : layers) {
        // Null entries are skipped, and a layer listed twice keeps its first place.
        if (!layer || std::find(ordered.begin(), ordered.end(), layer) != ordered.end()) continue;
        // A layer that is already a sublayer is never detached here, so it keeps its host and its
        // tracking.
        if (layer->superlayer_ != this) {
            if (!canAdopt(*layer)) continue;
            layer->removeFromSuperlayer();
            adopted.push_back(layer);
        } else if (host_) {
            // Its place among the others changes where they overlap.
            host_->invalidate(host_->visibleRect(*layer));
        }
        ordered.push_back(layer);
    }
    sublayers_ = std::move(ordered);
    // Done once the new list is in place, so that the host finds the final order when it is
    // called.
    for (const auto& layer : adopted) adopt(layer);
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    // The parent's list may hold the last reference, and erasing it would destroy this layer while
    // the function still runs.
    std::shared_ptr<Layer> keep = shared_from_this();
    // Must come before the parent link and the host are cleared, as the covered area is found
    // through them.
    if (host_) host_->invalidate(host_->visibleRect(*this));
    auto& list = parent->sublayers_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    superlayer_ = nullptr;
    detach();
}

void Layer::attach(LayerHost* host) {
    host_ = host;
    if (!animations_.empty()) {
        stampAnimations(host->advance());
        host->track(*this);
    }
    for (const auto& sublayer : sublayers_) sublayer->attach(host);
}

void Layer::detach() {
    if (host_) host_->untrack(*this);
    host_ = nullptr;
    for (const auto& sublayer : sublayers_) sublayer->detach();
}

// An animation that has a start keeps it, so a layer moved to another parent goes on where it was
// instead of starting over.
void Layer::stampAnimations(double now) {
    for (Running& running : animations_)
        if (!running.start) running.start = now;
}

void Layer::add(const std::string& key, LayerAnimation animation) {
    std::function<void(bool)> replaced;
    // Without a host there is no clock, so the start stays empty until attach stamps it.
    const std::optional<double> start = host_ ? std::optional(host_->advance()) : std::nullopt;
    change([&] {
        auto same = std::find_if(animations_.begin(), animations_.end(),
                                 [&](const Running& r) { return r.key == key; });
        if (same != animations_.end()) {
            // An ended animation has already given its completion to collectEnded, so only a live
            // one is told that it was cut short.
            if (!same->ended) replaced = std::move(same->animation.completion);
            animations_.erase(same);
        }
        animations_.push_back(
            {.key = key, .animation = std::move(animation), .start = start, .order = nextOrder()});
    });
    if (host_) {
        host_->track(*this);
        host_->animationsChanged();
    }
    // Called last, when the list and the host are up to date, because the completion may itself
    // add or remove animations.
    if (replaced) replaced(false);
}

void Layer::removeAnimation(const std::string& key) {
    auto found =
        std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) { return r.key == key; });
    if (found == animations_.end()) return;
    std::function<void(bool)> completion;
    change([&] {
        if (!found->ended) completion = std::move(found->animation.completion);
        animations_.erase(found);
    });
    if (animations_.empty() && host_) host_->untrack(*this);
    if (completion) completion(false);
}

void Layer::removeAllAnimations() {
    // Completions are gathered first and run after the list is cleared, so that an animation added
    // by one of them is not wiped out.
    std::vector<std::function<void(bool)>> completions;
    change([&] {
        for (Running& running : animations_)
            if (!running.ended && running.animation.completion)
                completions.push_back(std::move(running.animation.completion));
        animations_.clear();
    });
    if (host_) host_->untrack(*this);
    for (auto& completion : completions) completion(false);
}

// The pointer leads into the list of animations, so do not keep it across calls that add or remove
// them.
const LayerAnimation* Layer::animation(const std::string& key) const {
    for (const Running& running : animations_)
        if (running.key == key) return &running.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const Running& running : animations_) keys.push_back(running.key);
    return keys;
}

bool Layer::hasLiveAnimations() const {
    return std::any_of(animations_.begin(), animations_.end(), [](const Running& r) { return !r.ended; });
}

// An animation started at 2.0 whose end() is 0.5 is collected once now reaches 2.5. The entry
// carries that due time, not now, and the order of adding, so that the caller can sort entries
// from several layers. The completion may be empty.
void Layer::collectEnded(double now, std::vector<Ended>& ended) {
    for (auto it = animations_.begin(); it != animations_.end();) {
        if (it->ended || !it->start || *it->start + it->animation.end() > now) {
            ++it;
            continue;
        }
        ended.push_back({*it->start + it->animation.end(), it->order, std::move(it->animation.completion)});
        if (it->animation.removedOnCompletion) {
            it = animations_.erase(it);
        } else {
            // It stays in the list and is still sampled, but the mark keeps it from being
            // collected a second time.
            it->ended = true;
            ++it;
        }
    }
}

// Animations are sampled in list order and the last one that yields a value wins. Each is given
// the layer's own value, not the result so far. Rotation is read from the whole transform, since
// both kinds of animation affect it.
LayerValue Layer::presented(LayerProperty property, double time) const {
    if (property == LayerProperty::rotation) return presentedTransform(time).rotationAngle();
    LayerValue shown = value(property);
    const LayerValue own = shown;
    for (const Running& running : animations_) {
        if (!running.start) continue;
        if (auto sampled = sampleAnimation(running.animation, property, time - *running.start, own))
            shown = std::move(*sampled);
    }
    return shown;
}

QPointF Layer::presentedPosition(double time) const {
    return std::get<QPointF>(presented(LayerProperty::position, time));
}

double Layer::presentedOpacity(double time) const {
    return std::get<double>(presented(LayerProperty::opacity, time));
}

QColor Layer::presentedBackground(double time) const {
    return std::get<QColor>(presented(LayerProperty::backgroundColor, time));
}

// A whole transform animated replaces what was shown; a turn animated replaces the turn inside what
// was shown, so that a turn and a squash can run together.
LayerTransform Layer::presentedTransform(double time) const {
    LayerTransform shown = transform_;
    for (const Running& running : animations_) {
        if (!running.start) continue;
        const double t = time - *running.start;
        // Here each sample starts from what the earlier animations gave, so order matters: a turn
        // added before a whole transform is overwritten by it, one added after turns its result.
        if (auto whole = sampleAnimation(running.animation, LayerProperty::transform, t, shown))
            if (const auto* m = std::get_if<LayerTransform>(&*whole)) shown = *m;
        if (auto turn = sampleAnimation(running.animation, LayerProperty::rotation, t, shown.rotationAngle()))
            if (const auto* angle = std::get_if<double>(&*turn)) shown = shown.withRotation(*angle);
    }
    return shown;
}

// The same chain as in frame, but with position and transform as shown at that time; bounds and
// anchor are the stored ones.
LayerTransform Layer::toSuperlayer(double time) const {
    const QPointF anchor(bounds_.x() + anchor_.x() * bounds_.width(),
                         bounds_.y() + anchor_.y() * bounds_.height());
    const QPointF at = presentedPosition(time);
    return LayerTransform::translation(-anchor.x(), -anchor.y())
        .then(presentedTransform(time))
        .then(LayerTransform::translation(at.x(), at.y()));
}

// The result is in this layer's own coordinates, which is why each sublayer's rectangle is mapped
// through toSuperlayer before it is joined.
QRectF Layer::paintedRect(double time) const {
    // Written as a negation so that a NaN opacity also counts as invisible. The whole subtree is
    // skipped with it.
    if (hidden_ || !(presentedOpacity(time) > 0)) return {};
    QRectF own;
    if (drawsOwn(*this)) {
        own = bounds_;
        if (shape_) {
            // A line width of 3 gives a margin of 7 on each side; a shape that is only filled gets
            // 1.
            const double margin = shape_->stroke ? shape_->lineWidth * 2 + 1 : 1;
            own = own.united(shape_->path.boundingRect().adjusted(-margin, -margin, margin, margin));
        }
    }
    QRectF below;
    for (const auto& sublayer : sublayers_) {
        const QRectF r = sublayer->paintedRect(time);
        if (r.isEmpty()) continue;
        below = below.united(sublayer->toSuperlayer(time).mapRect(r));
    }
    // Clips only the sublayers' area; a shape of this layer that reaches past the bounds still
    // counts in full.
    if (masksToBounds_) below = below.intersected(bounds_);
    QRectF all = own.united(below);
    if (shadow_.opacity > 0 && !all.isEmpty()) {
        // Radius 4 gives a spread of 9: a rectangle (0, 0, 10, 10) with offset (0, 3) grows to
        // (-9, -6, 28, 28).
        const double spread = 2 * shadow_.radius + 1;
        all = all.united(all.translated(shadow_.offset).adjusted(-spread, -spread, spread, spread));
    }
    return all;
}

}  // namespace verdany
