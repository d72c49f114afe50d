/*
 * Works out how large a preview has to be drawn, and puts a checkerboard behind a finished frame
 * when its film has no backdrop.
 */
#include "timelapse-panel/preview_frame.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace verdany {

double previewScale(double backingScale, Size bounds, TimeLapseOptions::Format format) {
    const TimeLapseOptions::PixelSize full = TimeLapseOptions::size(format);
    // For a 1080 × 1920 frame in a view of 270 × 400 points at 2 pixels a point, the sides give
    // 0.5 and about 0.417, so 0.417 is taken.
    return std::min(
        {backingScale * bounds.width / double(full.w), backingScale * bounds.height / double(full.h), 1.0});
}

QImage previewPicture(const QImage& frame, bool transparent) {
    if (!transparent || frame.isNull()) return frame;
    QImage picture(frame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(frame.devicePixelRatio());
    picture.fill(Qt::white);
    const double w = frame.width(), h = frame.height();
    const double cell = std::max(w, h) / 40;
    QPainter painter(&picture);
    const QColor grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    // The loops run up to and including these counts, to cover a partial last cell: 1080 / 48 is
    // 22.5, so column 22 is drawn and cut off by the image's edge.
    const int columns = int(std::floor(w / cell)), rows = int(std::floor(h / cell));
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            if ((i + j) % 2 != 0) continue;
            // Rows count up from the bottom, the image's rows down from the top.
            painter.fillRect(QRectF(cell * i, h - cell * (j + 1), cell, cell), grey);
        }
    }
    painter.drawImage(QRectF(0, 0, w, h), frame);
    return picture;
}

}  // namespace verdany
