#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace verdany {

enum class BlendMode {
    normal,
    color,  // hue and saturation of the source, luminosity of the destination
    clear,  // what is drawn is cleared to transparent, in proportion to its coverage
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// One colour of a gradient at a location from 0 (start) to 1 (end).
struct GradientStop {
    double location = 0;
    QColor color;
};

// Whether a gradient paints beyond its start and its end; by default it paints only between them.
struct GradientExtend {
    bool before = false;
    bool after = false;
};

// A shadow under everything drawn: offset in device pixels (y up), blur as a Gaussian whose standard
// deviation is half the blur, and the shadow's colour with its alpha.
struct Shadow {
    QPointF offset;
    double blur = 0;
    QColor color{0, 0, 0, 85};
};

// An 8-bit sRGB bitmap with a y-up coordinate system, origin at the bottom-left corner, in which 2D
// pictures are drawn the way the plant drawings are specified. Premultiplied RGBA, or opaque RGB with
// an ignored fourth byte. Beyond QPainter it has gradients that stop at their ends, the "color" and
// "clear" blend modes, transparency layers, blurred shadows and clipping to a grey mask. Pixel row 0 of the
// image is the top of the picture, so `makeImage` gives the picture upright.
class BitmapContext {
public:
    // A context of `width` x `height` pixels. Without `data` the pixels are allocated, transparent black
    // (black when opaque); with it they are drawn into `data`, `bytesPerRow` apart, which must outlive
    // the context. Check `isValid`: a context of no pixels or one that cannot be allocated is not.
    BitmapContext(int width, int height, bool opaque, uchar* data = nullptr, qsizetype bytesPerRow = 0);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    bool isValid() const { return valid_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool opaque() const { return opaque_; }

    // The graphics state: transform, clip, colours, line, alpha, blend mode, shadow.
    void save();
    void restore();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const QTransform& t);
    const QTransform& transform() const { return state_.ctm; }
    void setFillColor(const QColor& c) { state_.fill = c; }
    void setStrokeColor(const QColor& c) { state_.stroke = c; }
    void setLineWidth(double w) { state_.lineWidth = w; }
    void setLineCap(LineCap c) { state_.cap = c; }
    void setLineJoin(LineJoin j) { state_.join = j; }
    void setAlpha(double a) { state_.alpha = a; }
    void setBlendMode(BlendMode m) { state_.blend = m; }
    void setShadow(std::optional<Shadow> s) { state_.shadow = std::move(s); }
    void setAntialias(bool on) { state_.antialias = on; }
    void setHighQualityImages(bool on) { state_.highQuality = on; }

    // Intersects the clip with a path (non-zero winding unless `evenOdd`), a rectangle, or the grey
    // values of `mask` drawn into `rect` (nothing is drawn outside the rectangle).
    void clip(const QPainterPath& path, bool evenOdd = false);
    void clipToRect(const QRectF& rect);
    void clipToMask(const QRectF& rect, const QImage& mask);

    void fill(const QPainterPath& path, bool evenOdd = false);
    void stroke(const QPainterPath& path);
    void fillRect(const QRectF& rect);
    void fillEllipse(const QRectF& rect);
    // Fills the whole clip with the current fill colour.
    void fillAll();
    // Draws `image` upright into `rect`.
    void drawImage(const QRectF& rect, const QImage& image);
    // Paints the clip between the lines through `start` and `end` across their direction.
    void drawLinearGradient(const std::vector<GradientStop>& stops, QPointF start, QPointF end,
                            GradientExtend extend = {});
    // Paints the circles swept from the start circle to the end circle.
    void drawRadialGradient(const std::vector<GradientStop>& stops, QPointF startCenter, double startRadius,
                            QPointF endCenter, double endRadius, GradientExtend extend = {});

    // Everything drawn until the matching end goes into a transparent layer that is then composited
    // once, with the alpha, blend mode and shadow in force at the begin; inside, those start reset.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // A copy of the pixels drawn so far (open layers not included).
    QImage makeImage();
    // The bitmap itself, for reading pixels; drawing stays possible.
    const QImage& image();

private:
    struct State {
        QTransform ctm;
        std::vector<QPainterPath> clips;         // device space, intersected
        uint64_t clipSerial = 0;                 // names `clips`: equal serials, equal clips
        std::shared_ptr<const QImage> maskClip;  // device-size coverage, Format_Grayscale8
        QColor fill{Qt::black};
        QColor stroke{Qt::black};
        double lineWidth = 1;
        LineCap cap = LineCap::butt;
        LineJoin join = LineJoin::miter;
        double alpha = 1;
        BlendMode blend = BlendMode::normal;
        std::optional<Shadow> shadow;
        bool antialias = true;
        bool highQuality = true;
    };
    struct Layer {
        QImage image;
        State state;  // in force at the layer's begin
    };

    void draw(const std::function<void(QPainter&)>& op);
    void composite(const QImage& source, QPoint origin, const State& state);
    std::vector<float> coverage(const State& state) const;
    QImage& target();
    void beginPainter();
    void endPainter();
    QRectF deviceBounds() const;

    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    bool valid_ = false;
    QImage base_;
    std::vector<Layer> layers_;
    std::unique_ptr<QPainter> painter_;
    // The serial of the clip the painter holds, so that a run of drawings under one clip sets it once.
    std::optional<uint64_t> painterClip_;
    uint64_t clipSerials_ = 0;
    State state_;
    std::vector<State> saved_;
};

}  // namespace verdany
