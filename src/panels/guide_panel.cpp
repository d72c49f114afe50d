#include "panels/guide_panel.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>

#include "base/log.h"
#include "panels/fixed_size.h"
#include "panels/guide_book.h"
#include "panels/guide_link.h"
#include "panels/guide_pages.h"

namespace verdany {
namespace {

// The text's inset from the view's top and bottom edges.
constexpr double kInset = 2;
// Points between the view's top edge and a section's heading it is scrolled to.
constexpr double kAboveHeading = 4;

}  // namespace

FixedSize* GuidePanel::body(const std::optional<std::string>& anchor) {
    const int side = static_cast<int>(GuidePanel::side);
    auto* view = new QTextBrowser;
    view->setReadOnly(true);
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet("QTextBrowser { background: transparent; }");
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap at a width that leaves room for the scroller, so that its showing never reflows the
    // page under a position already scrolled to.
    view->setLineWrapMode(QTextEdit::FixedPixelWidth);
    view->setLineWrapColumnOrWidth(side - view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    view->document()->setDocumentMargin(0);
    view->document()->setUndoRedoEnabled(false);
    view->resize(side, side);
    QObject::connect(view, &QTextBrowser::anchorClicked, view,
                     [this, view](const QUrl& link) { linkClicked(view, link.toString().toStdString()); });
    view_ = view;

    const std::vector<GuideChapter>& book = GuideBook::chapters();
    const std::optional<GuideBook::Place> place = anchor ? GuideBook::find(book, *anchor) : std::nullopt;
    if (place) {
        showChapter(place->chapter, anchor);
    } else {
        showIndex();
    }
    return new FixedSize(view);
}

void GuidePanel::showIndex() {
    const GuidePage page = GuidePages::index(GuideBook::chapters());
    setGuide(page.text, std::nullopt);
}

void GuidePanel::showChapter(size_t n, const std::optional<std::string>& anchor) {
    const std::vector<GuideChapter>& book = GuideBook::chapters();
    if (n >= book.size()) return;
    const GuidePage page = GuidePages::chapter(book, n, anchor);
    setGuide(page.text, page.top);
    log("guida: capitolo " + std::to_string(n + 1) + (anchor ? " (" + *anchor + ")" : ""));
}

void GuidePanel::setGuide(const std::vector<TextRun>& text, std::optional<int> top) {
    if (!view_) return;
    QTextDocument* document = view_->document();
    writeRuns(*document, text);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setTopMargin(kInset);
    frame.setBottomMargin(kInset);
    document->rootFrame()->setFrameFormat(frame);
    // The whole page is laid out now, so that the scroller's range and the target line are known.
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    // The page was written at the view's caret, which went to its end; a view scrolls to its caret when
    // it shows, so the caret goes where the page is read from.
    QTextCursor caret(document);
    caret.setPosition(top ? std::clamp(*top, 0, static_cast<int>(document->characterCount()) - 1) : 0);
    view_->setTextCursor(caret);
    view_->verticalScrollBar()->setValue(top ? scrollFor(*view_, *top) : 0);
}

int GuidePanel::scrollFor(const QTextBrowser& view, int top) {
    const QTextDocument* document = view.document();
    const QTextBlock block = document->findBlock(top);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout) return 0;
    const QTextLine line = layout->lineForTextPosition(top - block.position());
    const double lineTop = layout->position().y() + (line.isValid() ? line.y() : 0);
    return std::max(0, static_cast<int>(std::round(lineTop - kInset - kAboveHeading)));
}

bool GuidePanel::linkClicked(const QTextBrowser* from, const std::string& value) {
    if (!view_ || from != view_) return false;
    const GuideLink link = guideLink(value, GuideBook::chapters().size());
    switch (link.kind) {
        case GuideLink::Kind::index:
            showIndex();
            break;
        case GuideLink::Kind::chapter:
            showChapter(link.chapter, std::nullopt);
            break;
        case GuideLink::Kind::nothing:
            break;
    }
    return true;
}

}  // namespace verdany
