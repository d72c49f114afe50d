/*
 * Builds fonts by pixel size, measures text with them and fills its outlines, each draw undoing
 * its own move and flip of the context.
 */
#include "timelapse/film_text.h"

#include <algorithm>
#include <cmath>

#include <QPainterPath>

namespace verdany::FilmText {

QFont font(double pixels, QFont::Weight weight) {
    QFont f;
    // setPixelSize takes whole pixels above zero, so 12.6 becomes 13 and 0.3 becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    f.setWeight(weight);
    return f;
}

double width(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void draw(BitmapContext& ctx, const QString& text, const QFont& font, const QColor& color, QPointF origin) {
    QPainterPath glyphs;
    glyphs.addText(0, 0, font, text);
    ctx.save();
    ctx.translate(origin.x(), origin.y());
    // Glyph outlines come y down.
    ctx.scale(1, -1);
    ctx.setFillColor(color);
    ctx.fill(glyphs);
    ctx.restore();
}

}  // namespace verdany::FilmText
