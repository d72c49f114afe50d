#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "platform/bitmap_context.h"
#include "platform/layer_animation.h"
#include "platform/layer_transform.h"
#include "platform/layer_value.h"

namespace verdany {

class LayerHost;

// The soft shadow under what a layer and its sublayers draw: its colour, opacity, blur radius and
// offset, in the layer's points (y up, so a negative y falls below).
struct LayerShadow {
    QColor color{Qt::black};
    double opacity = 0;
    double radius = 3;
    QPointF offset{0, -3};
};

// A path a layer draws in its own points: filled (none: not filled), then stroked (none: not stroked)
// with its width, dash lengths in points, caps and joins.
struct LayerShape {
    QPainterPath path;
    std::optional<QColor> fill = QColor(Qt::black);
    bool evenOdd = false;
    std::optional<QColor> stroke;
    double lineWidth = 1;
    std::vector<double> dash;
    double dashPhase = 0;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;

    friend bool operator==(const LayerShape&, const LayerShape&) = default;
};

// One retained picture in a tree of layers, drawn by the `LayerHost` whose tree it is in. Coordinates
// are points with y up. A layer covers `bounds` in its own points; its anchor point (a fraction of the
// bounds) sits at `position` in its superlayer's points, and the transform turns, squashes and moves it
// about the anchor. It draws, back to front, its background colour, its contents picture (upright,
// stretched over the bounds) and its shape, then its sublayers in order (lowest z position first); with
// its opacity, its shadow under all of that, and its mask's alpha cutting it out.
//
// Changing a value shows at once: a change animates only through an animation added by name or a
// `LayerTransaction` with a duration. Main thread only; a layer is in at most one tree.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> make();
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    const QRectF& bounds() const { return bounds_; }
    void setBounds(const QRectF& bounds);
    QPointF position() const { return position_; }
    void setPosition(QPointF position);
    // A fraction of the bounds: (0, 0) the lower left corner, (0.5, 0.5) the middle.
    QPointF anchorPoint() const { return anchor_; }
    void setAnchorPoint(QPointF anchor);
    // The rectangle the layer covers in its superlayer (around its transformed bounds); setting it sets
    // the position and the size of the bounds, as for a layer without a transform.
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    const LayerTransform& transform() const { return transform_; }
    void setTransform(const LayerTransform& transform);
    // The turn of the transform ("transform.rotation.z"), radians.
    double rotation() const { return transform_.rotationAngle(); }
    void setRotation(double radians) { setTransform(transform_.withRotation(radians)); }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden);
    // Sublayers of a higher z position stand in front of those with a lower one, whatever their order.
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);

    const QImage& contents() const { return contents_; }
    void setContents(QImage contents);
    // Pixels per point the contents and the layer's own drawing are made for.
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale);
    const QColor& backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    // Sublayers are cut to the bounds (with the corner radius).
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool on);
    const LayerShadow& shadow() const { return shadow_; }
    void setShadow(const LayerShadow& shadow);
    const std::optional<LayerShape>& shape() const { return shape_; }
    void setShape(std::optional<LayerShape> shape);
    // A layer, in this layer's points, whose alpha is the alpha this layer and its sublayers keep. It is
    // drawn as it is set: its own animations do not run.
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);

    // The value of an animatable property; setting it is the same as its setter.
    LayerValue value(LayerProperty property) const;
    void set(LayerProperty property, const LayerValue& value);

    Layer* superlayer() const { return superlayer_; }
    std::span<const std::shared_ptr<Layer>> sublayers() const { return sublayers_; }
    // Puts `layer` in front of the other sublayers, taking it from where it was.
    void addSublayer(std::shared_ptr<Layer> layer);
    // Puts `layer` at `index` among the sublayers (clamped to their number).
    void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
    void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer& sibling);
    void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer& sibling);
    // The sublayers become `layers`, in this order.
    void setSublayers(std::vector<std::shared_ptr<Layer>> layers);
    void removeFromSuperlayer();

    // Adds `animation` under `key`, starting now (or when the layer joins a drawn tree); an animation
    // already under that key is replaced. Later animations of a property win over earlier ones.
    void add(const std::string& key, LayerAnimation animation);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    const LayerAnimation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    // What the layer shows of `property` at `time` (seconds on its host's clock): its own value as its
    // animations change it.
    LayerValue presented(LayerProperty property, double time) const;
    QPointF presentedPosition(double time) const;
    double presentedOpacity(double time) const;
    LayerTransform presentedTransform(double time) const;
    QColor presentedBackground(double time) const;
    // Where the layer's own points land in its superlayer's points at `time`.
    LayerTransform toSuperlayer(double time) const;
    // What the layer and its sublayers may draw at `time`, in its own points; empty when nothing.
    QRectF paintedRect(double time) const;

    LayerHost* host() const { return host_; }

private:
    friend class LayerHost;

    // One animation under its key: when it started on the host's clock (none until the layer is in a
    // drawn tree), its place in the order of adding, and whether it has ended (kept animations only).
    struct Running {
        std::string key;
        LayerAnimation animation;
        std::optional<double> start;
        uint64_t order = 0;
        bool ended = false;
    };
    // An ended animation's completion with what orders it among the others that end in the same tick.
    struct Ended {
        double at = 0;
        uint64_t order = 0;
        std::function<void(bool)> completion;
    };

    Layer() = default;

    // Runs `mutate`, telling the host where the layer was drawn before and where it is drawn after.
    template <class Mutate>
    void change(Mutate mutate);
    void attach(LayerHost* host);
    void detach();
    void stampAnimations(double now);
    // Moves the animations that have ended by `now` into `ended`, dropping those not kept.
    void collectEnded(double now, std::vector<Ended>& ended);
    bool hasLiveAnimations() const;
    size_t indexOf(const Layer& sublayer) const;
    // Whether `layer` may become a sublayer: it is not this layer, one of its superlayers or a tree's root.
    bool canAdopt(const Layer& layer) const;
    void adopt(const std::shared_ptr<Layer>& layer);

    QRectF bounds_;
    QPointF position_;
    QPointF anchor_{0.5, 0.5};
    LayerTransform transform_;
    double opacity_ = 1;
    bool hidden_ = false;
    double zPosition_ = 0;
    QImage contents_;
    double contentsScale_ = 1;
    QColor background_{Qt::transparent};
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    LayerShadow shadow_;
    std::optional<LayerShape> shape_;
    std::shared_ptr<Layer> mask_;

    Layer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::vector<Running> animations_;
    LayerHost* host_ = nullptr;
};

}  // namespace verdany
