#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QTextBrowser>

#include "panels/rich_label.h"

namespace verdany {

class FixedSize;

// The guide panel's body: the guide book in a scrolling text view of 460 × 460 points, showing either
// the index or one chapter, and following the page's links. The view belongs to the panel window; once
// it is gone, page changes do nothing. The book is built on the first body. Main thread.
class GuidePanel {
public:
    static constexpr double side = 460;

    GuidePanel() = default;
    GuidePanel(const GuidePanel&) = delete;
    GuidePanel& operator=(const GuidePanel&) = delete;

    // A new text view in a fixed-size wrapper, showing the chapter that holds the section `anchor` names,
    // scrolled to it, or the index when no anchor is given or no section has that id.
    FixedSize* body(const std::optional<std::string>& anchor);
    // The index page, scrolled to the top.
    void showIndex();
    // Chapter `n`, scrolled to the heading of the section `anchor` names when the chapter has it, else to
    // the top; logs "guida: capitolo <n + 1>", with the anchor in brackets when one is given. A position
    // outside the book does nothing.
    void showChapter(size_t n, const std::optional<std::string>& anchor);
    // Replaces the view's text and scrolls so that the line holding document position `top` stands 4
    // points above the top of the text's inset (never before the text's start), or to the top.
    void setGuide(const std::vector<TextRun>& text, std::optional<int> top);
    // A click on the link `value` in `from`: handled (true) whenever `from` is the current view, so that
    // nothing else ever opens a guide link.
    bool linkClicked(const QTextBrowser* from, const std::string& value);

    // The open panel's text view; none before the first body or once the panel is gone.
    QTextBrowser* view() const { return view_; }
    // The scroll position `setGuide` takes for document position `top` in `view`'s laid-out text.
    static int scrollFor(const QTextBrowser& view, int top);

private:
    QPointer<QTextBrowser> view_;
};

}  // namespace verdany
