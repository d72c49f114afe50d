/*
 * Derives the panels' fonts and text colours from the application's current font and palette at
 * each call, so a widget keeps what it was given until it asks again.
 */
#include "panels/label_style.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

namespace verdany {

QFont systemFont(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Rounded to whole pixels and kept at 1 or more, since Qt rejects a pixel size of zero or
    // less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

QColor labelColor(double alpha) {
    QColor color = QApplication::palette().color(QPalette::WindowText);
    // The given alpha replaces the palette colour's own; the two are not multiplied.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor secondaryLabelColor() {
    return labelColor(0.55);
}

QColor tertiaryLabelColor() {
    return labelColor(0.26);
}

QColor linkColor() {
    return QApplication::palette().color(QPalette::Link);
}

}  // namespace verdany
