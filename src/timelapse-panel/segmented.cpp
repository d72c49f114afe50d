/*
 * Builds one button per label and keeps their checked states in step with a single selected index.
 * Clicks and calls from code both go through setSelected, but only a click runs the changed
 * handler. The buttons are placed by hand, again on each resize.
 */
#include "timelapse-panel/segmented.h"

#include <QPushButton>

#include "panels/label_style.h"

namespace verdany {

Segmented::Segmented(const std::vector<std::string>& labels, double fontSize, QWidget* parent)
    : QWidget(parent) {
    const QColor chosen = labelColor(0.22);
    const QColor edge = labelColor(0.18);
    const QString style = QString(
                              "QPushButton { border: 1px solid %1; border-radius: 6px; padding: 0 2px; "
                              "background: transparent; }"
                              "QPushButton:checked { background: %2; }")
                              .arg(edge.name(QColor::HexArgb), chosen.name(QColor::HexArgb));
    for (size_t i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(labels[i]), this);
        button->setCheckable(true);
        button->setFont(systemFont(fontSize));
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(style);
        const int index = int(i);
        connect(button, &QPushButton::clicked, this, [this, index] {
            // A checkable button has already toggled itself by now. Setting the selection again
            // checks it anew when the chosen segment is clicked, so a click cannot leave the row
            // without a choice.
            setSelected(index);
            if (changed) changed();
        });
        buttons_.push_back(button);
    }
    layoutSegments();
}

void Segmented::setSelected(int index) {
    // An index out of range clears the choice instead of failing.
    selected_ = index >= 0 && index < count() ? index : -1;
    for (int i = 0; i < count(); ++i) buttons_[size_t(i)]->setChecked(i == selected_);
}

void Segmented::setToolTipOf(int index, const std::string& tip) {
    if (index >= 0 && index < count()) buttons_[size_t(index)]->setToolTip(QString::fromStdString(tip));
}

void Segmented::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSegments();
}

void Segmented::layoutSegments() {
    if (buttons_.empty()) return;
    const double w = double(width()) / double(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Both edges are rounded from the exact width, so neighbours share an edge and no gap
        // builds up: three segments in 100 points end at 33, 67 and 100.
        const int left = int(std::lround(w * double(i)));
        const int right = int(std::lround(w * double(i + 1)));
        buttons_[i]->setGeometry(left, 0, right - left, height());
    }
}

}  // namespace verdany
