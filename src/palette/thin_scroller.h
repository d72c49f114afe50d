#pragma once

#include <optional>

#include <QRectF>
#include <QScrollBar>

namespace verdany {

// The shelf's vertical scroller: 8 points wide, no track and no arrows, only a slim rounded knob in the
// secondary text colour at half opacity, so it stays out of the way of the cards.
class ThinScroller : public QScrollBar {
public:
    static constexpr int thickness = 8;

    explicit ThinScroller(QWidget* parent = nullptr);

    // The knob's slot inside a scroller of `size` (y down) for the range, the value and the page shown;
    // the visible knob is this inset by 2 points across and 6 along.
    static QRectF knobSlot(QSizeF size, int value, int minimum, int maximum, int pageStep);
    QRectF knob() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The value for a knob whose slot starts `top` points down the scroller.
    int valueAt(double top) const;

    std::optional<double> grab_;  // where the knob was taken, below its slot's top
};

}  // namespace verdany
