/*
 * Measures a title, a control and a wrapped explanation and sets them out as one row. The
 * constructor fixes the sizes of the title and the control; a new width then only moves them and
 * wraps the explanation again. The height the row asks for and the placing of its parts rest on
 * the same line height and wrapped text height, so the two must change together.
 */
#include "panels/panel_row.h"

#include <algorithm>
#include <cmath>

#include "panels/label_style.h"
#include "panels/rich_label.h"

namespace verdany {
namespace {

constexpr double kGap = 3;
constexpr double kExplanationWidth = 420;
// Between the title and the control, at the least.
constexpr double kTitleGap = 12;

// An invalid hint, as a plain widget without a layout gives, leaves the control at its present
// size. Otherwise a larger minimum size wins over the hint.
QSize controlSize(const QWidget& control) {
    const QSize hint = control.sizeHint();
    return hint.isValid() ? hint.expandedTo(control.minimumSize()) : control.size();
}

}  // namespace

PanelRow::PanelRow(const std::string& title, QWidget* control, const std::string& explanation,
                   QWidget* parent)
    : QWidget(parent), title_(new RichLabel(this)), control_(control), explanation_(new RichLabel(this)) {
    title_->setRuns({{.text = title, .font = systemFont(13, QFont::Medium), .color = labelColor()}});
    const QSizeF titleSize = title_->fittingSize();
    // Rounded up: a title 100.7 points wide gets 101, as 100 would make it wrap.
    title_->resize(static_cast<int>(std::ceil(titleSize.width())),
                   static_cast<int>(std::ceil(titleSize.height())));
    explanation_->setRuns({{.text = explanation, .font = systemFont(11), .color = secondaryLabelColor()}});
    explanation_->setPreferredMaxWidth(kExplanationWidth);
    control_->setParent(this);
    control_->resize(controlSize(*control_));
    resize(sizeHint());
    // A hidden widget gets its resize event only once it is shown, so the parts are placed here
    // too.
    place();
}

double PanelRow::lineHeight() const {
    return std::max<double>(title_->height(), control_->height());
}

// At a width of 500 the explanation still wraps at 420: a line of 24, the gap of 3 and a text of
// 27.2 make 54.2, so 55.
int PanelRow::heightForWidth(int width) const {
    const double wraps = std::min<double>(width, kExplanationWidth);
    return static_cast<int>(std::ceil(lineHeight() + kGap + explanation_->textHeight(wraps)));
}

QSize PanelRow::sizeHint() const {
    const double line = title_->width() + kTitleGap + control_->width();
    const double width = std::max(line, std::ceil(explanation_->fittingSize().width()));
    const int w = static_cast<int>(std::ceil(width));
    return {w, heightForWidth(w)};
}

void PanelRow::resizeEvent(QResizeEvent* event) {
    place();
    QWidget::resizeEvent(event);
}

void PanelRow::place() {
    const double line = lineHeight();
    const int w = width();
    title_->move(0, static_cast<int>(std::round((line - title_->height()) / 2)));
    control_->move(w - control_->width(), static_cast<int>(std::round((line - control_->height()) / 2)));
    const double wraps = std::min<double>(w, kExplanationWidth);
    explanation_->setGeometry(0, static_cast<int>(line + kGap), static_cast<int>(std::ceil(wraps)),
                              static_cast<int>(std::ceil(explanation_->textHeight(wraps))));
}

}  // namespace verdany
