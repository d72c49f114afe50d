/*
 * Paints a landscape from back to front: a sky gradient, then bands of land with trees, flowers or
 * grass, each layer covering what lies behind it. Heights are fractions of the side measured down
 * from the top, so a larger fraction is nearer the viewer. Positions and shades come from the
 * noise with fixed seeds, so the same id and side give the same layout.
 */
#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "noise.h"
#include "pictures.h"

namespace verdany::texgen {
namespace {

QColor rgb(const double (&c)[3], double shade = 1) {
    return QColor::fromRgbF(float(std::clamp(c[0] * shade, 0.0, 1.0)),
                            float(std::clamp(c[1] * shade, 0.0, 1.0)),
                            float(std::clamp(c[2] * shade, 0.0, 1.0)));
}

// A band of land whose top edge rolls with the noise, filled from that edge to the bottom of the picture.
void ridge(QPainter& p, int side, double level, double roll, double cells, int64_t seed, const QColor& top,
           const QColor& bottom) {
    QPainterPath path;
    path.moveTo(0, side);
    for (int x = 0; x <= side; x += 4) {
        // The period is one cell more than the width shown, so the outline does not repeat within
        // the picture. With a vertical period of 1 both rows wrap to the same one, which leaves a
        // profile that varies only along x.
        const double n = fbm(double(x) / side * cells, 0.5, int(cells) + 1, 1, 4, 0.5, seed);
        // The noise lies in [0, 1), so the edge stays within half of `roll` around `level`: 0.55
        // with a roll of 0.06 gives 0.52 to 0.58.
        path.lineTo(x, side * (level - roll * (n - 0.5)));
    }
    path.lineTo(side, side);
    path.closeSubpath();
    QLinearGradient fill(0, side * (level - roll), 0, side);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(path, fill);
}

// Blades of grass in the lower part of the picture, more and taller towards the front.
void grass(QPainter& p, int side, int blades, double from, const double (&green)[3], int64_t seed) {
    for (int i = 0; i < blades; ++i) {
        const double depth = lattice(i, 1, seed);
        // The square root crowds the blades towards the bottom: with `from` at 0.68, a depth of
        // 0.25 already lands halfway down, at 0.84.
        const double y = side * (from + (1 - from) * std::sqrt(depth));
        const double x = side * lattice(i, 2, seed);
        const double h = side * (0.01 + 0.05 * depth) * (0.6 + 0.8 * lattice(i, 3, seed));
        const double lean = (lattice(i, 4, seed) - 0.5) * h * 0.6;
        p.setPen(
            QPen(rgb(green, 0.55 + 0.7 * lattice(i, 5, seed)), 1 + 2.5 * depth, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, y), QPointF(x + lean, y - h));
    }
}

// A round-crowned tree standing on `ground`.
void tree(QPainter& p, double x, double ground, double size, const double (&green)[3], int64_t seed) {
    // Without this the trunk and crown would be outlined with whatever pen the painter holds.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.3f, 0.22f, 0.15f));
    p.drawRect(QRectF(x - size * 0.05, ground - size * 0.5, size * 0.1, size * 0.5));
    for (int k = 0; k < 7; ++k) {
        const double dx = (lattice(k, 1, seed) - 0.5) * size * 0.6;
        const double dy = (lattice(k, 2, seed) - 0.5) * size * 0.4;
        const double r = size * (0.25 + 0.15 * lattice(k, 3, seed));
        p.setBrush(rgb(green, 0.75 + 0.4 * lattice(k, 4, seed)));
        // Seven overlapping circles scattered around three quarters of `size` above the ground
        // make the crown, above a trunk that reaches half of it.
        p.drawEllipse(QPointF(x + dx, ground - size * 0.75 + dy), r, r);
    }
}

}  // namespace

QImage paintScene(const std::string& id, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double sky[3] = {0.62, 0.78, 0.92}, haze[3] = {0.9, 0.93, 0.92};
    QLinearGradient air(0, 0, 0, side * 0.6);
    air.setColorAt(0, rgb(sky));
    air.setColorAt(1, rgb(haze));
    // A new QImage holds undefined pixels, so the sky fills all of it first; below 0.6 of the side
    // the gradient stays at the haze colour.
    p.fillRect(image.rect(), air);
    const double meadow[3] = {0.42, 0.62, 0.28}, lush[3] = {0.25, 0.5, 0.2}, wood[3] = {0.18, 0.36, 0.18},
                 hill[3] = {0.5, 0.62, 0.38};
    if (id == "prato") {
        ridge(p, side, 0.55, 0.06, 3, 11, rgb(hill, 1.1), rgb(meadow, 0.9));
        ridge(p, side, 0.68, 0.05, 2, 12, rgb(meadow, 1.1), rgb(meadow, 0.8));
        // Flowers scattered over the meadow.
        for (int i = 0; i < 400; ++i) {
            const double depth = lattice(i, 7, 13);
            const double y = side * (0.7 + 0.3 * depth), x = side * lattice(i, 8, 13);
            p.setPen(Qt::NoPen);
            p.setBrush(i % 3 == 0 ? QColor(250, 240, 120) : QColor(250, 250, 245));
            p.drawEllipse(QPointF(x, y), 1.5 + 4 * depth, 1.5 + 4 * depth);
        }
        // Drawn after the flowers, so blades partly cover them.
        grass(p, side, 2500, 0.68, meadow, 14);
    } else if (id == "erba") {
        ridge(p, side, 0.45, 0.04, 2, 21, rgb(lush, 1.2), rgb(lush, 0.8));
        grass(p, side, 9000, 0.45, lush, 22);
    } else if (id == "bosco") {
        ridge(p, side, 0.5, 0.08, 4, 31, rgb(wood, 1.3), rgb(wood, 0.9));
        for (int i = 0; i < 40; ++i) {
            // Depth grows with the index, so nearer, larger trees are painted over farther ones:
            // the ground line runs from 0.52 to about 0.81 of the side.
            const double depth = double(i) / 40;
            tree(p, side * lattice(i, 1, 32), side * (0.52 + 0.3 * depth), side * (0.08 + 0.25 * depth), wood,
                 33 + i);
        }
        ridge(p, side, 0.86, 0.03, 2, 34, rgb(wood, 0.9), rgb(wood, 0.6));
        grass(p, side, 1500, 0.86, wood, 35);
    } else {
        // Any id other than the three above gets these hills, "colline" included.
        const double far[3] = {0.55, 0.65, 0.7};
        ridge(p, side, 0.45, 0.12, 2, 41, rgb(far), rgb(far, 0.95));
        ridge(p, side, 0.58, 0.14, 3, 42, rgb(hill, 1.05), rgb(hill, 0.85));
        ridge(p, side, 0.72, 0.12, 2, 43, rgb(meadow, 1.1), rgb(meadow, 0.85));
        ridge(p, side, 0.86, 0.08, 3, 44, rgb(lush, 1.1), rgb(lush, 0.8));
    }
    p.end();
    return image;
}

}  // namespace verdany::texgen
