/*
 * Builds the parts of a panel and stacks them. The makers return widgets without a parent, apart
 * from label(), which takes one; column() then adopts its views, fixes their frames once and sizes
 * itself to them. Nothing here is a Qt layout, so a view that changes size later does not move
 * those below it. Text is measured in a separate document before the view that shows it is sized.
 */
#include "panels/panel_layout.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "panels/fixed_size.h"
#include "panels/label_style.h"
#include "panels/panel_row.h"

namespace verdany {
namespace {

constexpr double kLabelWidth = 320;
constexpr double kLeastTextHeight = 20;

// Rounds up, so that a fraction of a point never cuts off text.
int whole(double points) {
    return static_cast<int>(std::ceil(points));
}

// The height a view takes at `width`: a fixed height where it has one, which the view keeps whatever
// frame it is given, else its own measure, else its natural height.
int heightAt(const QWidget& view, int width) {
    // The fixed height comes first: the separator, fixed at 1, gets 1 whatever its size hint says.
    if (view.minimumHeight() == view.maximumHeight()) return view.minimumHeight();
    if (view.hasHeightForWidth()) return view.heightForWidth(width);
    const QSize hint = view.sizeHint();
    return hint.isValid() ? hint.height() : view.height();
}

}  // namespace

RichLabel* PanelLayout::label(const std::string& text, double size, QWidget* parent) {
    auto* label = new RichLabel(parent);
    label->setRuns({{.text = text, .font = systemFont(size), .color = labelColor(), .newParagraph = true}});
    label->setPreferredMaxWidth(kLabelWidth);
    const QSizeF fitting = label->fittingSize();
    label->resize(whole(fitting.width()), whole(fitting.height()));
    return label;
}

QPushButton* PanelLayout::button(const std::string& title, std::function<void()> action) {
    auto* button = new QPushButton(QString::fromStdString(title));
    button->setFont(systemFont(13));
    // Keeps the button from becoming a dialog's default, which Enter would press.
    button->setAutoDefault(false);
    button->adjustSize();
    // `action` must hold a function, as calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

TextRun PanelLayout::heading(const std::string& text) {
    return {.text = text,
            .font = systemFont(13, QFont::DemiBold),
            .color = labelColor(),
            .newParagraph = true,
            .spacingBefore = 12,
            .spacingAfter = 4,
            .lineSpacing = 1.5};
}

PanelRow* PanelLayout::row(const std::string& title, QWidget* control, const std::string& explanation) {
    return new PanelRow(title, control, explanation);
}

QWidget* PanelLayout::separator() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain child widget paints no background unless asked to; without this the line would not
    // be seen.
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, tertiaryLabelColor());
    line->setPalette(colours);
    // The width is a mere start: column() stretches the line only when it is listed in `wide`,
    // else it stays 1 point wide.
    line->resize(1, 1);
    return line;
}

QWidget* PanelLayout::column(const std::vector<QWidget*>& views, double spacing,
                             const std::vector<QWidget*>& wide) {
    auto* column = new QWidget;
    const int width = whole(columnWidth);
    double y = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        QWidget* view = views[i];
        view->setParent(column);
        const bool full = std::find(wide.begin(), wide.end(), view) != wide.end();
        const int w = full ? width : std::min(width, view->width());
        const int h = heightAt(*view, w);
        // y keeps its fraction and only the position is rounded, so errors do not add up: two
        // views 20 high with a spacing of 7.5 start at 0 and 28, and the column is 47.5 rounded
        // up, 48.
        view->setGeometry(0, static_cast<int>(std::round(y)), w, h);
        y += h + (i + 1 < views.size() ? spacing : 0);
    }
    column->resize(width, whole(y));
    return column;
}

double PanelLayout::textHeight(const std::vector<TextRun>& text, double width) {
    QTextDocument document;
    // The margin and the runs must match those in textBody(), or the measured height would not fit
    // the shown text.
    document.setDocumentMargin(0);
    writeRuns(document, text);
    document.setTextWidth(width);
    return std::ceil(document.documentLayout()->documentSize().height());
}

FixedSize* PanelLayout::textBody(const std::vector<TextRun>& text, double height) {
    auto* view = new QTextEdit;
    view->setReadOnly(true);
    // Selected with the mouse, as a label is; a caret would only blink in a text that cannot change.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet("QTextEdit { background: transparent; }");
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    QTextDocument* document = view->document();
    document->setDocumentMargin(0);
    writeRuns(*document, text);

    const double measured = textHeight(text, columnWidth);
    // `height` must be at least 20, since std::clamp needs its lower bound not above the upper.
    // With 300 allowed, a text of 12 gets 20 and one of 450 gets 300 and a scroll bar.
    const double shown = std::clamp(measured, kLeastTextHeight, height);
    view->setVerticalScrollBarPolicy(measured > height ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(whole(columnWidth), whole(shown));
    // The text was written at its end; it is read from its top.
    view->moveCursor(QTextCursor::Start);
    view->verticalScrollBar()->setValue(0);
    return new FixedSize(view);
}

}  // namespace verdany
