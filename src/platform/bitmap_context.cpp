/*
 * Draws paths, images and gradients into a pixel buffer through a coordinate system with its
 * origin at the bottom left and y upwards. Shapes, images and gradients reach draw() as a
 * callback, which runs either on a painter kept open between calls or alone on a scratch image
 * that composite() blends in pixel by pixel. Both write to the innermost open transparency layer,
 * or to the base image when there is none. The painter must be ended before the pixels are touched
 * directly or the target changes. Clips are kept in device pixels, the other geometry in user
 * units.
 */
#include "platform/bitmap_context.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <QColorSpace>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "platform/color_blend.h"
#include "platform/gaussian_blur.h"

namespace verdany {

namespace {

Qt::PenCapStyle qtCap(LineCap c) {
    switch (c) {
        case LineCap::round:
            return Qt::RoundCap;
        case LineCap::square:
            return Qt::SquareCap;
        case LineCap::butt:
            break;
    }
    // Butt caps come here, and so does a value outside the enumeration.
    return Qt::FlatCap;
}

Qt::PenJoinStyle qtJoin(LineJoin j) {
    switch (j) {
        case LineJoin::round:
            return Qt::RoundJoin;
        case LineJoin::bevel:
            return Qt::BevelJoin;
        case LineJoin::miter:
            break;
    }
    return Qt::MiterJoin;
}

QGradientStops qtStops(const std::vector<GradientStop>& stops) {
    QGradientStops out;
    // Qt takes gradient positions from 0 to 1 only, so a stop at 1.2 lands on 1.
    for (const GradientStop& s : stops) out.append({std::clamp(s.location, 0.0, 1.0), s.color});
    return out;
}

// The smallest disc containing both discs when one holds the other, else their convex hull: the union of
// every circle a radial gradient sweeps between its two circles.
QPainterPath sweptDiscs(QPointF c0, double r0, QPointF c1, double r1) {
    QPainterPath hull;
    hull.setFillRule(Qt::WindingFill);
    const double dx = c1.x() - c0.x();
    const double dy = c1.y() - c0.y();
    const double d = std::hypot(dx, dy);
    hull.addEllipse(c0, r0, r0);
    hull.addEllipse(c1, r1, r1);
    // One disc holds the other, so there are no outer tangents to join. Equal centres also end
    // here, which keeps the division by `d` below from meeting zero.
    if (d <= std::fabs(r1 - r0)) return hull;
    // Outer tangents: unit normal n with n.(c1 - c0) = r0 - r1.
    const double base = std::atan2(dy, dx);
    // The angle between the centre line and a tangent's normal. Equal radii give 90 degrees; radii
    // 3 and 5 at distance 4 give acos(-0.5), 120 degrees.
    const double off = std::acos(std::clamp((r0 - r1) / d, -1.0, 1.0));
    QPolygonF quad;
    for (double a : {base + off, base - off}) {
        const QPointF n(std::cos(a), std::sin(a));
        quad << c0 + r0 * n << c1 + r1 * n;
    }
    // The loop yields start, end, start, end; swapping the last two makes the points run around
    // the outline instead of crossing it.
    std::swap(quad[2], quad[3]);
    hull.addPolygon(quad);
    hull.closeSubpath();
    return hull;
}

}  // namespace

// An early return leaves the context invalid, and drawing then does nothing. Given `data`, the
// context draws straight into that memory without clearing it, so the memory must outlive the
// context; without it, the bitmap starts black when opaque, else transparent.
BitmapContext::BitmapContext(int width, int height, bool opaque, uchar* data, qsizetype bytesPerRow)
    : width_(width), height_(height), opaque_(opaque) {
    if (width <= 0 || height <= 0) return;
    const QImage::Format format = opaque ? QImage::Format_RGBX8888 : QImage::Format_RGBA8888_Premultiplied;
    if (data) {
        // Both formats use four bytes a pixel: a width of 100 needs rows of at least 400 bytes.
        if (bytesPerRow < qsizetype{width} * 4) return;
        base_ = QImage(data, width, height, bytesPerRow, format);
    } else {
        base_ = QImage(width, height, format);
        if (!base_.isNull()) base_.fill(opaque ? QColor(Qt::black) : QColor(Qt::transparent));
    }
    if (base_.isNull()) return;
    base_.setColorSpace(QColorSpace::SRgb);
    // Flips y, since image rows count downwards: with a height of 22, user y 5 becomes device y
    // 17.
    state_.ctm = QTransform(1, 0, 0, -1, 0, height);
    valid_ = true;
}

BitmapContext::~BitmapContext() {
    endPainter();
}

// The reference holds only until a layer is pushed or popped.
QImage& BitmapContext::target() {
    return layers_.empty() ? base_ : layers_.back().image;
}

void BitmapContext::beginPainter() {
    if (painter_) return;
    painter_ = std::make_unique<QPainter>(&target());
    // A new painter has no clip, so forgetting the serial makes the next draw() install the
    // current clips.
    painterClip_.reset();
}

void BitmapContext::endPainter() {
    if (!painter_) return;
    painter_->end();
    painter_.reset();
}

void BitmapContext::save() {
    saved_.push_back(state_);
}

// Only the state changes here. The open painter catches up in the next draw(), which sees that the
// clip serial differs from the one it installed.
void BitmapContext::restore() {
    assert(!saved_.empty() && "restore without a matching save");
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

void BitmapContext::translate(double dx, double dy) {
    // Works in the current user units, before the existing transform: after scale(2, 2), a
    // translation by 3 moves drawings 6 pixels.
    state_.ctm.translate(dx, dy);
}
void BitmapContext::scale(double sx, double sy) {
    state_.ctm.scale(sx, sy);
}
void BitmapContext::rotate(double radians) {
    state_.ctm.rotateRadians(radians);
}
void BitmapContext::concat(const QTransform& t) {
    // Qt applies the left factor first, so `t` acts on user coordinates and the earlier transform
    // on its result.
    state_.ctm = t * state_.ctm;
}

void BitmapContext::clip(const QPainterPath& path, bool evenOdd) {
    QPainterPath p = path;
    p.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    // Mapped to device pixels now, so later changes of the transform leave the clip where it is.
    state_.clips.push_back(state_.ctm.map(p));
    // A fresh number rather than a count of clips: after save, clip, restore and another clip the
    // count is the same but the region is not.
    state_.clipSerial = ++clipSerials_;
}

void BitmapContext::clipToRect(const QRectF& rect) {
    QPainterPath p;
    p.addRect(rect);
    clip(p);
}

// Limits later drawing by the mask's grey: white lets it through, black blocks it, and so does
// everything outside `rect`. The mask is placed with the transform of now and kept as a picture
// the size of the bitmap.
void BitmapContext::clipToMask(const QRectF& rect, const QImage& mask) {
    if (!valid_) return;
    // The mask's grey values become the alpha of a picture drawn upright into the rectangle.
    QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8);
    QImage painted(alpha.width(), alpha.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* g = alpha.constScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(painted.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) row[x] = qRgba(g[x], g[x], g[x], g[x]);
    }
    QImage device(width_, height_, QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::transparent);
    {
        QPainter p(&device);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(state_.ctm);
        // The context's y points up, which would turn the picture over; this second flip stands it
        // upright in the rectangle.
        p.translate(0, rect.y() + rect.height());
        p.scale(1, -1);
        p.drawImage(QRectF(rect.x(), 0, rect.width(), rect.height()), painted);
    }
    // A new picture each time, because saved states may share the old one and must keep their own
    // clip.
    auto combined = std::make_shared<QImage>(width_, height_, QImage::Format_Grayscale8);
    for (int y = 0; y < height_; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(device.constScanLine(y));
        const uchar* old = state_.maskClip ? state_.maskClip->constScanLine(y) : nullptr;
        uchar* out = combined->scanLine(y);
        for (int x = 0; x < width_; ++x) {
            const int a = qAlpha(src[x]);
            // Successive masks multiply, rounded to the nearest step: 200 and 100 give 20127 /
            // 255, stored as 78.
            out[x] = static_cast<uchar>(old ? (a * old[x] + 127) / 255 : a);
        }
    }
    state_.maskClip = std::move(combined);
}

QRectF BitmapContext::deviceBounds() const {
    return QRectF(0, 0, width_, height_);
}

void BitmapContext::draw(const std::function<void(QPainter&)>& op) {
    if (!valid_) return;
    // The painter's clear mode ignores its opacity, so a partial clear is composited like a blend mode.
    const bool plainMode =
        state_.blend == BlendMode::normal || (state_.blend == BlendMode::clear && state_.alpha >= 1);
    // A shadow or mask clip needs the finished drawing's pixels, so either one rules out painting
    // straight on the target.
    const bool direct = plainMode && !state_.shadow && !state_.maskClip;
    if (direct) {
        beginPainter();
        QPainter& p = *painter_;
        // The painter keeps its clip between drawings; its edges follow each drawing's antialiasing.
        if (painterClip_ != state_.clipSerial) {
            // The clip paths are already in device pixels, so the painter's transform must be off
            // while they are set.
            p.resetTransform();
            p.setClipping(false);
            for (const QPainterPath& c : state_.clips) p.setClipPath(c, Qt::IntersectClip);
            painterClip_ = state_.clipSerial;
        }
        // Set anew for each drawing, since the state may have changed and an operation may have
        // moved the painter's transform, as drawImage() does.
        p.setRenderHint(QPainter::Antialiasing, state_.antialias);
        p.setRenderHint(QPainter::SmoothPixmapTransform, state_.highQuality);
        p.setOpacity(std::clamp(state_.alpha, 0.0, 1.0));
        p.setCompositionMode(state_.blend == BlendMode::clear ? QPainter::CompositionMode_Clear
                                                              : QPainter::CompositionMode_SourceOver);
        p.setTransform(state_.ctm);
        op(p);
        return;
    }
    // Shadows, blend modes and mask clips work on a drawing of the operation alone, composited after.
    int margin = 0;
    if (state_.shadow) {
        const Shadow& s = *state_.shadow;
        // Content outside the bitmap can still throw its shadow into it, so the scratch image is
        // larger on every side. An offset of (3, -4) with a blur of 8 gives 3 + 4 + 12 = 19
        // pixels.
        margin =
            static_cast<int>(std::ceil(std::fabs(s.offset.x()) + std::fabs(s.offset.y()) + 1.5 * s.blur));
    }
    QImage scratch(width_ + 2 * margin, height_ + 2 * margin, QImage::Format_RGBA8888_Premultiplied);
    if (scratch.isNull()) return;
    scratch.fill(Qt::transparent);
    {
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing, state_.antialias);
        p.setRenderHint(QPainter::SmoothPixmapTransform, state_.highQuality);
        // The shift comes after the transform, so it counts in pixels whatever the scale. Opacity
        // and clips are left out here, because composite() applies them.
        p.setTransform(state_.ctm * QTransform::fromTranslate(margin, margin));
        op(p);
    }
    composite(scratch, QPoint(-margin, -margin), state_);
}

// The share of a drawing that each pixel takes, from 0 to 1: the state's opacity times every
// clip's antialiased coverage times the mask clip. Opacity 0.5 on a clip edge that is half covered
// gives about 0.25.
std::vector<float> BitmapContext::coverage(const State& state) const {
    std::vector<float> cov(static_cast<size_t>(width_) * height_, std::clamp(float(state.alpha), 0.f, 1.f));
    for (const QPainterPath& c : state.clips) {
        QImage m(width_, height_, QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::transparent);
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing, state.antialias);
        p.fillPath(c, Qt::white);
        p.end();
        for (int y = 0; y < height_; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(m.constScanLine(y));
            for (int x = 0; x < width_; ++x)
                cov[static_cast<size_t>(y) * width_ + x] *= qAlpha(row[x]) / 255.f;
        }
    }
    if (state.maskClip) {
        for (int y = 0; y < height_; ++y) {
            const uchar* row = state.maskClip->constScanLine(y);
            for (int x = 0; x < width_; ++x) cov[static_cast<size_t>(y) * width_ + x] *= row[x] / 255.f;
        }
    }
    return cov;
}

// Blends `source`, four bytes a pixel with alpha last, onto the target with its top left corner at
// device position `origin`. At each pixel the shadow goes down first and the source over it, both
// weighted by the coverage, so clips and opacity bind the shadow too.
void BitmapContext::composite(const QImage& source, QPoint origin, const State& state) {
    endPainter();
    QImage& dst = target();
    const std::vector<float> cov = coverage(state);
    std::vector<float> shade;
    Pixel8 shadowColor;
    int sx = 0;
    int sy = 0;
    if (state.shadow) {
        const Shadow& s = *state.shadow;
        shade.resize(static_cast<size_t>(source.width()) * source.height());
        for (int y = 0; y < source.height(); ++y) {
            const uchar* row = source.constScanLine(y);
            // The shadow's shape comes from the source's alpha alone; its colours play no part.
            for (int x = 0; x < source.width(); ++x)
                shade[static_cast<size_t>(y) * source.width() + x] = row[4 * x + 3] / 255.f;
        }
        gaussianBlur(shade, source.width(), source.height(), s.blur / 2);
        const QColor c = s.color.toRgb();
        shadowColor = {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                       static_cast<uint8_t>(c.blue()), static_cast<uint8_t>(c.alpha())};
        sx = static_cast<int>(std::lround(s.offset.x()));
        // The offset is in pixels, untouched by the transform, with y upwards; rows count
        // downwards, hence the sign.
        sy = -static_cast<int>(std::lround(s.offset.y()));
    }
    const bool opaque = dst.format() == QImage::Format_RGBX8888;
    for (int y = 0; y < height_; ++y) {
        uchar* row = dst.scanLine(y);
        for (int x = 0; x < width_; ++x) {
            const float k = cov[static_cast<size_t>(y) * width_ + x];
            if (k <= 0) continue;
            // An opaque target's fourth byte is padding, so it is read as full alpha and written
            // back as 255.
            Pixel8 d{row[4 * x], row[4 * x + 1], row[4 * x + 2], opaque ? uint8_t{255} : row[4 * x + 3]};
            if (!shade.empty()) {
                // Looks back from the target to the pixel that casts the shadow: with an origin of
                // -19 and a shift of 3, column 10 reads source column 26.
                const int qx = x - origin.x() - sx;
                const int qy = y - origin.y() - sy;
                if (qx >= 0 && qy >= 0 && qx < source.width() && qy < source.height()) {
                    const double a =
                        shade[static_cast<size_t>(qy) * source.width() + qx] * shadowColor.a / 255.0;
                    // The blend works on premultiplied colours, so each channel is scaled by the
                    // shadow's alpha: 200 at 0.5 becomes 100.
                    auto pm = [&](uint8_t ch) { return static_cast<uint8_t>(std::lround(ch * a)); };
                    const Pixel8 s{pm(shadowColor.r), pm(shadowColor.g), pm(shadowColor.b),
                                   static_cast<uint8_t>(std::lround(255 * a))};
                    d = sourceOver(s, d, k);
                }
            }
            const int px = x - origin.x();
            const int py = y - origin.y();
            if (px >= 0 && py >= 0 && px < source.width() && py < source.height()) {
                const uchar* s = source.constScanLine(py) + 4 * px;
                const Pixel8 sp{s[0], s[1], s[2], s[3]};
                if (sp.a > 0) {
                    switch (state.blend) {
                        case BlendMode::color:
                            d = colorBlend(sp, d, k);
                            break;
                        case BlendMode::clear:
                            // The drawing's colour is ignored; its alpha times the coverage sets
                            // how much is cleared.
                            d = clearOut(d, k * sp.a / 255.0);
                            break;
                        case BlendMode::normal:
                            d = sourceOver(sp, d, k);
                            break;
                    }
                }
            }
            row[4 * x] = d.r;
            row[4 * x + 1] = d.g;
            row[4 * x + 2] = d.b;
            row[4 * x + 3] = opaque ? 255 : d.a;
        }
    }
}

void BitmapContext::fill(const QPainterPath& path, bool evenOdd) {
    QPainterPath p = path;
    p.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    const QColor c = state_.fill;
    draw([&](QPainter& painter) { painter.fillPath(p, c); });
}

void BitmapContext::stroke(const QPainterPath& path) {
    // Qt draws a pen of width zero as a one-pixel hairline, so a zero width must end here. Other
    // widths scale with the transform: 2 units after scale(2, 2) cover 4 pixels.
    if (state_.lineWidth <= 0) return;
    QPen pen(state_.stroke, state_.lineWidth, Qt::SolidLine, qtCap(state_.cap), qtJoin(state_.join));
    pen.setMiterLimit(5);
    draw([&](QPainter& painter) { painter.strokePath(path, pen); });
}

void BitmapContext::fillRect(const QRectF& rect) {
    QPainterPath p;
    p.addRect(rect);
    fill(p);
}

void BitmapContext::fillEllipse(const QRectF& rect) {
    QPainterPath p;
    p.addEllipse(rect);
    fill(p);
}

void BitmapContext::fillAll() {
    QPainterPath p;
    // The bitmap's bounds taken back to user space. Under a rotation this is the box around them,
    // so the corners are covered too; the extra unit keeps soft edges outside.
    p.addRect(state_.ctm.inverted().mapRect(deviceBounds()).adjusted(-1, -1, 1, 1));
    fill(p);
}

void BitmapContext::drawImage(const QRectF& rect, const QImage& image) {
    if (image.isNull()) return;
    // Smooth scaling by the painter is bilinear; a reduction with high quality is done by area first.
    QImage picture = image;
    const QRectF device = state_.ctm.mapRect(rect);
    // Under a rotation the mapped box no longer has the image's own sides, so its size cannot
    // serve as the reduced size.
    const bool axisAligned = !state_.ctm.isRotating();
    const int dw = static_cast<int>(std::lround(device.width()));
    const int dh = static_cast<int>(std::lround(device.height()));
    // A 400 by 300 image drawn into 100 by 75 pixels is reduced to that size first, which leaves
    // the painter little or no scaling to do.
    if (state_.highQuality && axisAligned && dw > 0 && dh > 0 && (dw < image.width() || dh < image.height()))
        picture = image.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    draw([&](QPainter& p) {
        p.translate(0, rect.y() + rect.height());
        p.scale(1, -1);
        p.drawImage(QRectF(rect.x(), 0, rect.width(), rect.height()), picture);
    });
}

void BitmapContext::drawLinearGradient(const std::vector<GradientStop>& stops, QPointF start, QPointF end,
                                       GradientExtend extend) {
    const QPointF axis = end - start;
    const double len = std::hypot(axis.x(), axis.y());
    // Without a length there is no direction to paint along, so nothing is drawn.
    if (len <= 0 || stops.empty()) return;
    const QPointF u = axis / len;
    const QPointF n(-u.y(), u.x());
    // A band reaching past every corner of the bitmap in user space.
    const QRectF user = state_.ctm.inverted().mapRect(deviceBounds());
    // At least the distance from the start to the farthest corner, plus the gradient's length.
    // From (0, 0) to (10, 0) on an untransformed 100 by 100 bitmap it is about 141.4 + 10.
    double reach = len;
    for (QPointF c : {user.topLeft(), user.topRight(), user.bottomLeft(), user.bottomRight()})
        reach = std::max(reach, std::hypot(c.x() - start.x(), c.y() - start.y()) + len);
    // Without the extension the band stops at the start line and leaves what lies before it
    // untouched; with it, the padding fills that part with the first colour. The end works alike.
    const QPointF a = extend.before ? start - u * reach : start;
    const QPointF b = extend.after ? end + u * reach : end;
    QPainterPath band;
    band.addPolygon(QPolygonF({a - n * reach, b - n * reach, b + n * reach, a + n * reach}));
    band.closeSubpath();
    QLinearGradient g(start, end);
    g.setStops(qtStops(stops));
    g.setSpread(QGradient::PadSpread);
    draw([&](QPainter& p) { p.fillPath(band, QBrush(g)); });
}

void BitmapContext::drawRadialGradient(const std::vector<GradientStop>& stops, QPointF startCenter,
                                       double startRadius, QPointF endCenter, double endRadius,
                                       GradientExtend extend) {
    if (stops.empty() || (startRadius <= 0 && endRadius <= 0)) return;
    const double d = std::hypot(endCenter.x() - startCenter.x(), endCenter.y() - startCenter.y());
    QPainterPath region = sweptDiscs(startCenter, startRadius, endCenter, endRadius);
    // Beyond the end, circles keep growing from a start circle inside the end circle and cover the plane.
    if (extend.after && d + startRadius <= endRadius) {
        region = QPainterPath();
        region.addRect(state_.ctm.inverted().mapRect(deviceBounds()).adjusted(-1, -1, 1, 1));
    }
    // Qt takes the end circle first and the start circle as the focus, so position 0 lies on the
    // start circle and 1 on the end circle.
    QRadialGradient g(endCenter, endRadius, startCenter, startRadius);
    g.setStops(qtStops(stops));
    g.setSpread(QGradient::PadSpread);
    draw([&](QPainter& p) { p.fillPath(region, QBrush(g)); });
}

// Collects the drawings that follow in a picture of their own, so that opacity, blend mode and
// shadow apply once to the group. With an opacity of 0.5, two overlapping opaque shapes show no
// darker overlap.
void BitmapContext::beginTransparencyLayer() {
    if (!valid_) return;
    // The open painter still points at the previous target, and adding a layer may move the stored
    // images.
    endPainter();
    QImage layer(width_, height_, QImage::Format_RGBA8888_Premultiplied);
    layer.fill(Qt::transparent);
    layers_.push_back({layer, state_});
    state_.alpha = 1;
    state_.blend = BlendMode::normal;
    state_.shadow.reset();
}

void BitmapContext::endTransparencyLayer() {
    assert(!layers_.empty() && "endTransparencyLayer without a matching begin");
    if (layers_.empty()) return;
    endPainter();
    Layer layer = std::move(layers_.back());
    // The layer must be gone before composite() asks for the target, or it would be drawn onto
    // itself.
    layers_.pop_back();
    // Brings back the state of the begin, dropping changes made inside the layer. The stack of
    // saved states is not touched, so each save() inside needs its restore() inside.
    state_ = layer.state;
    composite(layer.image, QPoint(0, 0), layer.state);
}

// A deep copy that later drawing cannot change, independent of memory passed to the constructor.
// Layers still open are not in it.
QImage BitmapContext::makeImage() {
    endPainter();
    return base_.copy();
}

// No copy: the reference shows later drawing and is valid only as long as the context. Ending the
// painter first completes its work on the pixels.
const QImage& BitmapContext::image() {
    endPainter();
    return base_;
}

}  // namespace verdany
