#pragma once

#include <cstdint>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

// How an icon is inked: its one colour (the palette's text colour where it shows; black stands for a
// template that the caller tints) and the pixels per point of the picture.
struct IconInk {
    QColor color = Qt::black;
    double pixelRatio = 1;
};

// The speed icons' grid of triangles pointing right.
struct SpeedTriangles {
    int64_t rows = 1;
    int64_t cols = 1;
    bool filled = false;
};

// Where the triangles of a speed icon lie on the 24-unit design grid (origin at the lower left).
struct TriangleLayout {
    std::vector<Rect> cells;  // row by row from the bottom, each row from the left
    double lineWidth = 0;
    double cornerRadius = 0;
};

// The application's own monochrome icons, drawn in code on a 24 × 24 design grid with y up, as square
// pictures of `size` points; and the outline of a sprout about to be planted.
class DrawnIcon {
public:
    static QImage pot(double size, const IconInk& ink = {});
    static QImage sprout(double size, const IconInk& ink = {});
    static QImage camera(double size, const IconInk& ink = {});
    static QImage speedPause(double size, const IconInk& ink = {});
    // Without rows the picture is empty (transparent).
    static QImage speedTriangles(const SpeedTriangles& grid, double size, const IconInk& ink = {});
    static TriangleLayout speedLayout(const SpeedTriangles& grid);

    // A sprout standing on `p`, in the caller's points with y up.
    static QPainterPath sproutPath(Point p);
};

}  // namespace verdany
