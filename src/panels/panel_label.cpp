/*
 * Makes a QLabel owned by its parent, changing only size, weight and text colour of the font and
 * palette it starts with.
 */
#include "panels/panel_label.h"

#include <QLabel>

namespace verdany {

QLabel* panelLabel(QWidget* parent, const std::string& text, const PanelLabelStyle& style) {
    auto* l = new QLabel(QString::fromStdString(text), parent);
    QFont font = l->font();
    // The fraction is dropped, not rounded: 12.8 gives 12.
    font.setPixelSize(static_cast<int>(style.pixelSize));
    if (style.semibold) font.setWeight(QFont::DemiBold);
    l->setFont(font);
    QPalette colors = l->palette();
    colors.setColor(QPalette::WindowText, style.color);
    l->setPalette(colors);
    l->setAlignment(style.alignment);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

}  // namespace verdany
