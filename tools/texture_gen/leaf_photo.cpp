/*
 * Draws one leaf as vector shapes on a bitmap, then roughens its pixels and reports where its base
 * and tip ended up. The shape comes from a few functions of t, which runs from 0 at the blade's
 * base to 1 at its tip; outline, veins and midrib share them and so stay aligned. Variation comes
 * from the style's seed, so the same style gives the same leaf. The placing transform is set
 * before anything is drawn and is used again at the end for the anchors.
 */
#include <algorithm>
#include <cmath>

#include "platform/bitmap_context.h"
#include "texture_gen/noise.h"
#include "texture_gen/pictures.h"

namespace verdany::texgen {

namespace {

// Scales a colour's brightness by k. Clamping matters because gradients pass factors above 1, and
// QColor rejects components out of range.
QColor rgb(const double (&c)[3], double k = 1, double alpha = 1) {
    auto f = [k](double v) { return float(std::clamp(v * k, 0.0, 1.0)); };
    return QColor::fromRgbF(f(c[0]), f(c[1]), f(c[2]), float(alpha));
}

}  // namespace

LeafDrawing paintLeaf(const LeafStyle& s) {
    const double w = s.width;
    const double h = s.height;
    BitmapContext ctx(s.width, s.height, false);
    // The leaf is laid out along x in its own frame: stalk from 0 to b0, blade from b0 to the tip at L.
    const double stalk = 0.1 * w;
    const double L = 0.9 * w;
    const double blade = L - stalk;
    const double half = 0.5 * blade * s.widthRatio;
    const double p = s.widest / (1 - s.widest);
    // Zero at both ends, so the two sides of the outline meet in a point at base and tip. Dividing
    // by the value at s.widest makes the half width there equal to half, before the tip is drawn
    // in.
    auto profile = [&](double t) { return std::pow(t, p * 0.9) * (1 - t); };
    const double peak = profile(s.widest);
    const double bend = 0.05 * blade * (lattice(s.seed, 1, 7) - 0.5);
    // The factor 4t(1 - t) is 1 halfway and 0 at both ends, so the midrib bows while base and tip
    // stay on the axis.
    auto mid = [&](double t) { return bend * 4 * t * (1 - t); };
    auto hw = [&](double t, double side) {
        double v = half * profile(t) / peak;
        // The sixth power leaves the middle almost alone and narrows the end: with an acumen of
        // 0.35 the width loses 0.5% at t = 0.5 and 19% at t = 0.9.
        if (s.acumen > 0) v *= 1 - s.acumen * std::pow(t, 6);
        // What one side gains the other loses, so the leaf is lopsided but its total width is
        // unchanged.
        return v * (1 + side * 0.06 * (lattice(s.seed, 2, 7) - 0.5));
    };
    QPainterPath outline;
    const int steps = 160;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const QPointF q(stalk + blade * t, mid(t) + hw(t, 1));
        if (i == 0)
            outline.moveTo(q);
        else
            outline.lineTo(q);
    }
    for (int i = steps; i >= 0; --i) {
        const double t = static_cast<double>(i) / steps;
        outline.lineTo(stalk + blade * t, mid(t) - hw(t, -1));
    }
    outline.closeSubpath();

    // Centre the leaf and turn it by its tilt.
    const QPointF origin(0.5 * (w - L), 0.5 * h);
    // Moves the middle of the leaf to the origin before turning it, then to the middle of the
    // canvas, so the tilt does not shift it off centre.
    ctx.translate(w / 2, h / 2);
    ctx.rotate(s.tilt);
    ctx.translate(-w / 2 + origin.x(), -h / 2 + origin.y());

    QPainterPath stem;
    stem.moveTo(0, 0);
    // The stalk runs 4 units into the blade, which is painted later and covers the join.
    stem.quadTo(stalk / 2, 0.02 * h * (lattice(s.seed, 3, 7) - 0.5), stalk + 4, mid(0));
    ctx.setStrokeColor(rgb(s.pale, 0.85));
    ctx.setLineWidth(0.022 * h + 3);
    ctx.setLineCap(LineCap::round);
    ctx.stroke(stem);

    ctx.save();
    ctx.clip(outline);
    ctx.drawLinearGradient({{0, rgb(s.green, 0.72)},
                            {0.42, rgb(s.green, 1.05)},
                            {0.5, rgb(s.green, 1.12)},
                            {0.58, rgb(s.green, 1.0)},
                            {1, rgb(s.green, 0.66)}},
                           QPointF(0, -half), QPointF(0, half), {true, true});
    ctx.drawLinearGradient(
        {{0, rgb(s.green, 1.0, 0)}, {0.7, rgb(s.green, 0.95, 0.15)}, {1, rgb(s.green, 0.7, 0.5)}},
        QPointF(stalk, 0), QPointF(L, 0), {false, true});
    // Lateral veins curve out from the midrib toward the margin and the tip.
    const int pairs = 8 + static_cast<int>(3 * lattice(s.seed, 4, 7));
    for (int side : {1, -1}) {
        for (int i = 0; i < pairs; ++i) {
            // The jitter depends on the side as well as the index, so the veins of the two sides
            // are not mirror images. With 8 pairs and no jitter, vein 4 leaves the midrib at 0.49
            // and ends at 0.65.
            const double t0 = 0.06 + 0.86 * (i + 0.35 * (lattice(s.seed, 10 + i, side + 7) - 0.5)) / pairs;
            const double t1 = std::min(t0 + 0.16, 0.99);
            const QPointF a(stalk + blade * t0, mid(t0));
            const QPointF b(stalk + blade * t1, mid(t1) + side * 0.88 * hw(t1, side));
            QPainterPath vein;
            vein.moveTo(a);
            // The control point lies 30% along but 80% outward, so a vein leaves the midrib
            // steeply and then bends toward the tip.
            vein.quadTo(a.x() + 0.3 * (b.x() - a.x()), a.y() + 0.8 * (b.y() - a.y()), b.x(), b.y());
            // A wide dark stroke under a narrow pale one leaves a shadow on both sides of the
            // vein.
            ctx.setStrokeColor(rgb(s.green, 0.55, 0.35));
            ctx.setLineWidth(3.2);
            ctx.stroke(vein);
            ctx.setStrokeColor(rgb(s.pale, 1, 0.55));
            ctx.setLineWidth(1.4);
            ctx.stroke(vein);
        }
    }
    // A stroke has a single width, so the midrib tapers in three pieces that meet end to end.
    for (int k = 0; k < 3; ++k) {
        const double from[] = {0, 0.45, 0.75};
        const double to[] = {0.45, 0.75, 0.98};
        const double width[] = {5, 3.4, 1.8};
        QPainterPath rib;
        rib.moveTo(stalk + blade * from[k], mid(from[k]));
        rib.lineTo(stalk + blade * to[k], mid(to[k]));
        ctx.setStrokeColor(rgb(s.pale, 1, 0.9));
        ctx.setLineWidth(width[k]);
        ctx.stroke(rib);
    }
    if (s.gloss > 0) {
        ctx.setFillColor(QColor::fromRgbF(1, 1, 0.95f, float(0.12 * s.gloss)));
        ctx.fillEllipse(QRectF(stalk + 0.18 * blade, 0.08 * half, 0.5 * blade, 0.55 * half));
        ctx.setFillColor(QColor::fromRgbF(1, 1, 0.95f, float(0.08 * s.gloss)));
        ctx.fillEllipse(QRectF(stalk + 0.25 * blade, 0.2 * half, 0.32 * blade, 0.3 * half));
    }
    // Drops the clip, which would cut away the outer half of the outline's stroke. The transform
    // was set before the save and stays in force.
    ctx.restore();
    ctx.setStrokeColor(rgb(s.green, 0.45, 0.8));
    ctx.setLineWidth(2);
    ctx.stroke(outline);

    LeafDrawing out;
    out.image = ctx.makeImage();
    // A fine mottle, as on a photograph of a real leaf.
    for (int y = 0; y < out.image.height(); ++y) {
        uchar* row = out.image.scanLine(y);
        for (int x = 0; x < out.image.width(); ++x) {
            if (row[4 * x + 3] == 0) continue;
            const double n = fbm(x / 6.0, y / 6.0, 1 << 20, 1 << 20, 3, 0.5, s.seed + 9);
            const double k = 0.9 + 0.2 * n;
            // Colours are premultiplied and may not exceed alpha: at alpha 128, a channel of 120
            // times 1.1 is held to 128.
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = static_cast<uchar>(std::min<double>(row[4 * x + c] * k, row[4 * x + 3]));
        }
    }
    const QTransform& t = ctx.transform();
    // The context's transform maps to device pixels with y down; anchors are measured from the bottom.
    auto fromBottom = [&](QPointF q) {
        const QPointF d = t.map(q);
        return Point{d.x(), h - d.y()};
    };
    out.base = fromBottom(QPointF(0, 0));
    out.tip = fromBottom(QPointF(L, mid(1)));
    return out;
}

}  // namespace verdany::texgen
