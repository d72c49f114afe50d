#pragma once

#include <optional>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QPointF>

#include "core/point.h"
#include "timelapse/tool_picture.h"

namespace verdany {

// One cursor of the garden as a picture and its hot spot. The picture is drawn at the screen's pixel
// density and carries it as its device pixel ratio; the hot spot is in points from its top-left corner,
// as the cursor takes it.
struct CursorPicture {
    QImage image;
    QPointF hot;

    // The picture's size in points.
    QSizeF size() const;
    QCursor cursor() const;
};

// A white symbol with a dark rim about 1.6 points wide and one soft shadow below right: `picture`
// mirrored left to right when asked, turned by `angle` and scaled by `shrink` about the centre of a
// picture 10 points wider and higher than it, at `scale` pixels per point. None when no bitmap can be had.
std::optional<QImage> outlined(const ToolPicture& picture, bool mirrored, double angle, double shrink,
                               double scale);

// The scissors in three frames, for the shrinks 1, 0.94 and 0.88: up, at the instant of a press, held.
// The hot spot stays on the same point of the blades in every frame.
std::vector<CursorPicture> shearsCursors(double scale);
// An icon of the 24-unit icon space drawn at 28 points, in two frames (up and pressed), with its hot
// point `hot` given in icon units, y up.
std::vector<CursorPicture> drawnCursors(Point hot, const ToolPicture& icon, double scale);
// The axe of the saw tool, hot at its edge; the shovel of the repot tool, hot at its tip.
std::vector<CursorPicture> sawCursors(double scale);
std::vector<CursorPicture> repotCursors(double scale);

}  // namespace verdany
