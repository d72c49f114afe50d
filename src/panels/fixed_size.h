#pragma once

#include <QWidget>

namespace verdany {

// A wrapper that keeps exactly one view at the size it was given: it takes the view's frame, holds the
// view at its own origin, resizes it with itself, and tells layouts and panels that ask for a fitting
// size its own size, so that they never shrink or grow the view.
class FixedSize : public QWidget {
public:
    explicit FixedSize(QWidget* view, QWidget* parent = nullptr);

    QWidget* view() const { return view_; }
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* view_;
};

}  // namespace verdany
