/*
 * Draws what surrounds the plant in a frame: icon column, signature and clock. Lengths are
 * fractions of the frame's shorter side `m`, with a shared margin of 0.045 × `m`, so proportions
 * hold across frame sizes; only the signature keeps the pixel size of its image. `overlay` puts
 * icons and signature into one transparent picture, while `drawClock` draws one given face on a
 * band of its own and uses the signature's height to line up with it.
 */
#include "timelapse/time_lapse_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "render/srgb_context.h"
#include "timelapse/film_text.h"

namespace verdany {

namespace {

QColor grey(double g, double a = 1) {
    return QColor::fromRgbF(float(g), float(g), float(g), float(a));
}

QPainterPath segment(QPointF a, QPointF b) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

// The glow that keeps dark decorations readable on whatever lies under a transparent film.
Shadow glow(double m) {
    // No offset, so the glow spreads evenly to all sides; a frame 1080 pixels on its shorter side
    // gets a blur of 10.8.
    return {.offset = QPointF(0, 0), .blur = 0.01 * m, .color = QColor::fromRgbF(1, 1, 1, 0.7f)};
}

}  // namespace

std::optional<std::string> TimeLapseArt::rateText(double rate, const std::string& dayUnit) {
    if (!(rate > 0)) return std::nullopt;
    const double q = rate * 4;
    // The unit is chosen before rounding: a rate of 0.1 gives `q` 0.4 and "24 min", and a rate too
    // small for half a minute still reads as 1 min rather than 0.
    if (q < 1) return "1 s = " + std::to_string(std::max<int64_t>(1, std::llround(q * 60))) + " min";
    if (q < 16) return "1 s = " + std::to_string(std::llround(q)) + " h";
    return "1 s = " + std::to_string(std::llround(q * 0.125)) + " " + dayUnit;
}

void TimeLapseArt::drawIconColumn(BitmapContext& ctx) const {
    if (o.icons.empty()) return;
    const double m = double(std::min(W, H));
    const double f = 0.09 * m, e = 0.045 * m, g = 0.21 * f;
    // The middle of an icon, whose left edge lies 1.35 × `f` inside the margin. The 0.35 × `f`
    // left on its right gives room to a name wider than the icon.
    const double centre = double(W) - e - 0.85 * f;
    const double step = 1.4 * f + (o.iconNames ? 2.8 * g : 0);
    const QFont font = FilmText::font(g, QFont::Medium);
    const QFontMetricsF metrics(font);
    ctx.save();
    ctx.setHighQualityImages(true);
    for (size_t i = 0; i < o.icons.size(); ++i) {
        const TimeLapseIcon& icon = o.icons[i];
        const double top = double(H) - e - double(i) * step;
        ctx.drawImage(QRectF(double(W) - e - 1.35 * f, top - f, f, f), icon.image);
        if (!o.iconNames || icon.name.empty()) continue;
        const double boxWidth = 1.375 * f;
        const double boxTop = top - f - 0.3 * g;
        // Shortened in the middle, so the start and the end of a long name both stay visible.
        const QString name = metrics.elidedText(QString::fromStdString(icon.name), Qt::ElideMiddle, boxWidth);
        const double width = metrics.horizontalAdvance(name);
        ctx.save();
        ctx.setShadow(Shadow{
            .offset = QPointF(0, -0.08 * g), .blur = 0.25 * g, .color = QColor::fromRgbF(0, 0, 0, 0.75f)});
        FilmText::draw(ctx, name, font, Qt::white, QPointF(centre - width / 2, boxTop - metrics.ascent()));
        ctx.restore();
    }
    ctx.restore();
}

void TimeLapseArt::drawLogo(BitmapContext& ctx) const {
    if (!logo) return;
    const double m = double(std::min(W, H));
    ctx.save();
    ctx.setAlpha(0.85);
    if (o.transparent()) ctx.setShadow(glow(m));
    ctx.drawImage(QRectF(0.045 * m, 0.045 * m, logo->width(), logo->height()), *logo);
    ctx.restore();
}

void TimeLapseArt::drawClock(BitmapContext& frame, const ClockFace& face) const {
    const double m = double(std::min(W, H));
    const double d = 0.075 * m, r = d / 2, e = 0.045 * m;
    const double cx = double(W) - e - r;
    // The face is centred on the signature, whose lower edge is at the margin; without one, the
    // rim rests on the margin itself.
    const double cy = e + (logo ? logo->height() / 2.0 : r);
    // The clock and its two lines fill a band along the bottom; its layer and glow are made in a
    // canvas of that band alone, whose y-up coordinates are the frame's, and laid on the frame once.
    const double F = 0.026 * m;
    // High enough for the face or both text lines, whichever reaches further, plus room for the
    // glow, but no higher than the frame. With `m` 1000 and no signature: 82.5 + 61.1 + 50,
    // rounded up to 194.
    const int band = std::min(int(H), int(std::ceil(cy + std::max(r, 2.35 * F) + 0.05 * m)));
    auto canvas = sRGBContext(int(W), band, false);
    if (!canvas) return;
    BitmapContext& ctx = *canvas;
    const QColor colour = dark ? grey(0.97) : grey(0.18);
    // Turns run clockwise from twelve: sine goes to x and cosine to y because y points up, so a
    // quarter turn lands at three o'clock.
    const auto at = [&](double radius, double turn) {
        return QPointF(cx + radius * std::sin(turn), cy + radius * std::cos(turn));
    };

    ctx.save();
    ctx.setAlpha(0.85);
    if (o.transparent()) ctx.setShadow(glow(m));
    // Alpha and glow are set before the layer opens, so they apply to the finished clock as one
    // picture; otherwise overlapping strokes would show through each other.
    ctx.beginTransparencyLayer();
    ctx.setStrokeColor(colour);
    ctx.setFillColor(colour);
    ctx.setLineCap(LineCap::round);

    ctx.setLineWidth(0.06 * d);
    QPainterPath rim;
    // Inset by half the line width, so the stroke's outer edge keeps to the diameter `d`.
    rim.addEllipse(QRectF(cx - r + 0.03 * d, cy - r + 0.03 * d, d - 0.06 * d, d - 0.06 * d));
    ctx.stroke(rim);

    ctx.setLineWidth(0.035 * d);
    for (int k = 0; k < 12; ++k) {
        const double turn = 2 * std::numbers::pi * k / 12;
        ctx.stroke(segment(at(k % 3 == 0 ? 0.62 * r : 0.7 * r, turn), at(0.8 * r, turn)));
    }

    // For 15.5 hours the hour hand stands at 3.5 / 12 of a turn, or 105°, and the minute hand at
    // half a turn.
    const double hourTurn = 2 * std::numbers::pi * std::fmod(face.hours / 12, 1.0);
    const double minuteTurn = 2 * std::numbers::pi * std::fmod(face.hours, 1.0);
    ctx.setLineWidth(0.075 * d);
    ctx.stroke(segment(at(0, 0), at(0.46 * r, hourTurn)));
    ctx.setLineWidth(0.05 * d);
    ctx.stroke(segment(at(0, 0), at(0.68 * r, minuteTurn)));
    ctx.fillEllipse(QRectF(cx - 0.06 * d, cy - 0.06 * d, 0.12 * d, 0.12 * d));

    const double c = 0.0186 * m;
    const double right = cx - r - 0.014 * m;
    const double left = right - c, bottom = cy - c / 2;
    const auto triangle = [&](double from, double width) {
        QPainterPath path;
        path.moveTo(left + from, bottom);
        path.lineTo(left + from + width, cy);
        path.lineTo(left + from, bottom + c);
        path.closeSubpath();
        ctx.fill(path);
    };
    switch (face.state) {
        case ClockFace::State::paused:
            ctx.fillRect(QRectF(left + 0.1 * c, bottom, 0.32 * c, c));
            ctx.fillRect(QRectF(right - 0.1 * c - 0.32 * c, bottom, 0.32 * c, c));
            break;
        case ClockFace::State::playing:
            triangle(0.1 * c, 0.85 * c);
            break;
        case ClockFace::State::fast:
            triangle(0, 0.55 * c);
            triangle(0.45 * c, 0.55 * c);
            break;
    }

    const QFont medium = FilmText::font(F, QFont::Medium);
    const QFont digits = FilmText::font(F, QFont::DemiBold);
    const QString word = QString::fromStdString(o.dayWord) + " ";
    const QString number = QString::number(day(face.cycle));
    std::vector<std::vector<std::pair<QString, const QFont*>>> lines{{{word, &medium}, {number, &digits}}};
    if (const auto rate = rateText(face.rate, o.dayUnit))
        lines.push_back({{QString::fromStdString(*rate), &medium}});
    const double cap = QFontMetricsF(medium).capHeight();
    const double end = left - 0.014 * m;
    const double n = double(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        // Centres the block of capitals on the face. With `F` 20, capitals 14 high and two lines,
        // the baselines lie 6.5 above and 20.5 below `cy`, so the block reaches 20.5 each way.
        const double baseline = cy + (1.35 * F * (n - 1) - cap) / 2 - 1.35 * F * double(k);
        double width = 0;
        for (const auto& [text, font] : lines[k]) width += FilmText::width(text, *font);
        double x = end - width;
        for (const auto& [text, font] : lines[k]) {
            FilmText::draw(ctx, text, *font, colour, QPointF(x, baseline));
            x += FilmText::width(text, *font);
        }
    }
    ctx.endTransparencyLayer();
    ctx.restore();
    frame.drawImage(QRectF(0, 0, double(W), double(band)), ctx.makeImage());
}

std::optional<QImage> TimeLapseArt::overlay() const {
    if (o.icons.empty() && !logo) return std::nullopt;
    auto ctx = sRGBContext(int(W), int(H), false);
    if (!ctx) return std::nullopt;
    drawIconColumn(*ctx);
    drawLogo(*ctx);
    return ctx->makeImage();
}

}  // namespace verdany
