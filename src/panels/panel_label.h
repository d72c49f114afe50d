#pragma once

#include <string>

#include <QColor>

class QLabel;
class QWidget;

namespace verdany {

struct PanelLabelStyle {
    double pixelSize = 12;
    QColor color;
    bool semibold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A text of a glass panel: the system font at a size in pixels, in one colour. It never takes the mouse,
// so a press on it reaches the card or panel it stands on.
QLabel* panelLabel(QWidget* parent, const std::string& text, const PanelLabelStyle& style);

}  // namespace verdany
