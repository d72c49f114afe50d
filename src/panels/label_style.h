#pragma once

#include <QColor>
#include <QFont>

namespace verdany {

// The fonts and text colours of the glass panels. Sizes are in points, Qt's logical pixels; colours come
// from the application's palette, so they follow the light or dark scheme when a panel is built.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(double size, QFont::Weight weight = QFont::Normal);

// The main text colour, at `alpha`.
QColor labelColor(double alpha = 1);
// Explanations and key shortcuts: the text colour at a little over half strength.
QColor secondaryLabelColor();
// Faint lines and outlines.
QColor tertiaryLabelColor();
QColor linkColor();

}  // namespace verdany
