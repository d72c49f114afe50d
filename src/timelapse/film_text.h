#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include "platform/bitmap_context.h"

namespace verdany {

// Text in a film's frames, drawn as glyph outlines into a y-up context so that the context's alpha,
// layers and shadows apply to it as to any shape. Sizes are frame pixels.
namespace FilmText {

// The system font at `pixels` in `weight`.
QFont font(double pixels, QFont::Weight weight);
// The width of `text` set in `font`.
double width(const QString& text, const QFont& font);
// Fills `text` set in `font` with its baseline starting at `origin`.
void draw(BitmapContext& ctx, const QString& text, const QFont& font, const QColor& color, QPointF origin);

}  // namespace FilmText

}  // namespace verdany
