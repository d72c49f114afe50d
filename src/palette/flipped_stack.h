#pragma once

#include <QWidget>

namespace verdany {

// A container whose presses stay its own: the palette moves when its background is dragged, but a press
// in the card column or a shelf's grid must never move the window. Qt's origin is already the top left.
class FlippedStack : public QWidget {
public:
    explicit FlippedStack(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace verdany
