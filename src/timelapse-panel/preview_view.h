#pragma once

#include <QImage>
#include <QWidget>

#include "core/point.h"

namespace verdany {

// The preview picture: the frame fitted into the view, centred and scaled down only, never up, with a
// soft shadow under it. Its size in points is the film's frame size, whatever pixels the frame was
// drawn with.
class PreviewView : public QWidget {
public:
    explicit PreviewView(QWidget* parent = nullptr);

    // `image` shown as a picture of `points`; a null image shows nothing.
    void setPicture(QImage image, Size points);
    void clear();
    bool hasPicture() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }
    // The picture's size in points; 0 × 0 without one.
    Size pictureSize() const { return points_; }
    // Where the picture stands in the view.
    QRectF shownRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    Size points_;
};

}  // namespace verdany
