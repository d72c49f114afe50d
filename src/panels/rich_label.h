#pragma once

#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <QWidget>

namespace verdany {

// One stretch of a label's text in one font and colour. A run that starts a paragraph begins on a new
// line, with the spacing of its paragraph; a line break inside a run starts another paragraph alike.
struct TextRun {
    std::string text;
    QFont font;
    QColor color;
    bool newParagraph = false;
    // Points before and after the paragraph, and between its lines.
    double spacingBefore = 0;
    double spacingAfter = 0;
    double lineSpacing = 0;
    // How the paragraph's lines stand in the label's width.
    Qt::Alignment alignment = Qt::AlignLeft;
    // The value of the link the run's characters carry, shown in the link colour; none when empty. Only
    // a text view that handles anchors acts on it.
    std::string link;
};

// Replaces what `document` holds with `runs`, paragraph by paragraph as a label shows them.
void writeRuns(QTextDocument& document, const std::vector<TextRun>& runs);

// A wrapping label of styled text, which never takes the mouse. It measures its text with the same
// layout it draws, so a frame of its fitting size shows every line.
class RichLabel : public QWidget {
public:
    explicit RichLabel(QWidget* parent = nullptr);

    void setRuns(const std::vector<TextRun>& runs);
    // The width at which the text wraps when the label's size is fitted.
    double preferredMaxWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxWidth(double width) { preferredMaxWidth_ = width; }
    // The text wrapped at the preferred maximum width: as wide as its widest line, as tall as its lines.
    QSizeF fittingSize() const;
    // Its height when it is `width` wide.
    double textHeight(double width) const;
    QString plainText() const { return document_.toPlainText(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QTextDocument document_;
    double preferredMaxWidth_ = 0;
};

}  // namespace verdany
