#pragma once

#include <QAbstractButton>

namespace verdany {

// An on/off switch of the settings: a rounded track with a round knob, the accent colour when on. A
// click or the space bar turns it and sends `clicked`; setting its state from code sends no click, so
// the owner's action runs only for the user's own turns.
class SwitchControl : public QAbstractButton {
public:
    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;

    explicit SwitchControl(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {trackWidth, trackHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace verdany
