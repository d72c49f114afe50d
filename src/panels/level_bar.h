#pragma once

#include <QColor>
#include <QWidget>

#include "panels/icon_help.h"

namespace verdany {

// A rounded level gauge: a track and a bar filled to `level` (clamped to 0...1), starting `lead` points
// from the left, where the gauge's symbol sits. It repaints only when the level or colour changes.
class LevelBar : public QWidget {
public:
    explicit LevelBar(QWidget* parent = nullptr);

    double level() const { return level_; }
    void setLevel(double level);
    QColor color() const { return color_; }
    void setColor(QColor color);
    double lead = 16;
    void setHelp(const IconHelp& help);
    // How many times the gauge asked to be repainted; a repaint for an unchanged value is wasted.
    int repaints() const { return repaints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double level_ = 0;
    QColor color_ = Qt::gray;
    int repaints_ = 0;
};

}  // namespace verdany
