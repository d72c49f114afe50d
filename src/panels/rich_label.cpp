/*
 * Turns styled runs into a text document, then measures and paints that document. The label keeps
 * a single document for both, and its wrapping width is changed even by the const measuring
 * methods. Each of them, and the painting, therefore sets the width it needs first and relies on
 * none left by an earlier call.
 */
#include "panels/rich_label.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include "panels/label_style.h"

namespace verdany {
namespace {

QTextBlockFormat blockFormat(const TextRun& run) {
    QTextBlockFormat format;
    format.setTopMargin(run.spacingBefore);
    format.setBottomMargin(run.spacingAfter);
    // Extra distance between lines, on top of their own height; at zero the block keeps its normal
    // line height.
    if (run.lineSpacing > 0) format.setLineHeight(run.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    if (run.alignment != Qt::AlignLeft) format.setAlignment(run.alignment);
    return format;
}

}  // namespace

RichLabel::RichLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    document_.setDocumentMargin(0);
    document_.setUndoRedoEnabled(false);
}

void writeRuns(QTextDocument& document, const std::vector<TextRun>& runs) {
    document.clear();
    if (!runs.empty()) document.setDefaultFont(runs.front().font);
    QTextCursor cursor(&document);
    bool first = true;
    for (const TextRun& run : runs) {
        QTextCharFormat chars;
        chars.setFont(run.font);
        chars.setForeground(run.color);
        if (!run.link.empty()) {
            chars.setAnchor(true);
            chars.setAnchorHref(QString::fromStdString(run.link));
            // Set after the run's own colour, so the link colour wins.
            chars.setForeground(linkColor());
        }
        // "a\nb" gives two paragraphs. An empty text still gives one empty piece, so an empty run
        // that starts a paragraph leaves a blank one.
        const QStringList lines = QString::fromStdString(run.text).split(QChar('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (run.newParagraph || i > 0) {
                // A cleared document already holds one empty block. The first paragraph formats
                // that block, since inserting another would leave a blank line at the top.
                if (first) {
                    cursor.setBlockFormat(blockFormat(run));
                } else {
                    cursor.insertBlock(blockFormat(run), chars);
                }
            }
            cursor.insertText(lines[i], chars);
            first = false;
        }
    }
}

void RichLabel::setRuns(const std::vector<TextRun>& runs) {
    writeRuns(document_, runs);
    // The text is painted by hand, so assistive tools can read it only through the accessible
    // name.
    setAccessibleName(document_.toPlainText());
    update();
}

// Without a preferred width, -1 turns wrapping off. With 320 and a widest line of 212.4, the
// result is 212.4 wide and as tall as the text laid out at that width.
QSizeF RichLabel::fittingSize() const {
    document_.setTextWidth(preferredMaxWidth_ > 0 ? preferredMaxWidth_ : -1);
    const double width = document_.idealWidth();
    return {width, textHeight(width)};
}

double RichLabel::textHeight(double width) const {
    // A hair of room, so that a line exactly as wide as the widest one does not wrap again.
    document_.setTextWidth(width + 0.5);
    return document_.size().height();
}

void RichLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The same half point as in textHeight, so the painted lines break where the measured ones
    // did.
    document_.setTextWidth(width() + 0.5);
    document_.drawContents(&painter, QRectF(rect()));
}

}  // namespace verdany
