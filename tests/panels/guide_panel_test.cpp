// The guide panel: the index and chapter pages as the text view shows them, the scroll to a section's
// heading, the links, and a view that has gone.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFragment>

#include "base/log.h"
#include "panels/fixed_size.h"
#include "panels/guide_book.h"
#include "panels/guide_pages.h"
#include "panels/guide_panel.h"
#include "panels/label_style.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// Drives a GuidePanel through its body widget and checks the document, scroll bar and log lines
// that result. open() builds and shows a body for an anchor; the other helpers then read the page
// through guide.view(), so they hold only while that body lives. Tests change the page by
// showChapter, showIndex or linkClicked, within the same view. Chapters count from 0 in calls and
// in links such as "c0", but from 1 in titles and log lines.
class GuidePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink keeps `this`, so TearDown has to replace it before the fixture goes; a later
        // log line would write into a destroyed vector.
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        setLogSink({});
        delete body;
    }

    // The raw pointer owns the widget: a second call frees the earlier one, and on the first the
    // delete of null does nothing.
    QTextBrowser& open(const std::optional<std::string>& anchor) {
        delete body;
        body = guide.body(anchor);
        // Shown, as the panel shows it: a view scrolls to its caret when it first shows.
        body->show();
        // Delivers the events that showing has queued, so that a scroll value read afterwards is
        // the settled one.
        QCoreApplication::processEvents();
        return *guide.view();
    }
    QTextDocument& page() { return *guide.view()->document(); }
    // Plain text separates blocks by a newline, so entry n is the text of block n. On a chapter
    // page entry 0 is the link back and entry 1 the title; on the index entry 0 is already the
    // first title.
    QStringList blocks() { return page().toPlainText().split('\n'); }
    // The first block whose text is `text`.
    QTextBlock block(const QString& text) {
        for (QTextBlock b = page().begin(); b.isValid(); b = b.next())
            if (b.text() == text) return b;
        // An invalid block, which callers assert on before they read its format or fragments.
        return {};
    }
    // The link value the first character of `b` carries.
    QString linkAt(const QTextBlock& b) { return b.begin().fragment().charFormat().anchorHref(); }
    int scroll() { return guide.view()->verticalScrollBar()->value(); }

    // Members are made in the order they are declared, so the application object exists before the
    // panel does.
    bool appMade = (test::qtApp(), true);
    GuidePanel guide;
    FixedSize* body = nullptr;
    std::vector<std::string> lines;
};

TEST_F(GuidePanelTest, AnAnchorOpensItsChapterWithItsHeadingSixPointsBelowTheTop) {
    QTextBrowser& view = open("tempo-turbo");
    EXPECT_EQ(body->size(), QSize(460, 460));
    EXPECT_EQ(lines, std::vector<std::string>{"guida: capitolo 7 (tempo-turbo)"});
    EXPECT_EQ(blocks().at(1), "7. Tempo e velocità");

    const QTextBlock heading = block("Il Turbo: cos'è");
    ASSERT_TRUE(heading.isValid());
    EXPECT_EQ(heading.blockFormat().topMargin(), 12);
    // Without room below, the scroll would stop at its maximum and the heading would stand lower
    // than the six points checked here.
    EXPECT_GT(view.verticalScrollBar()->maximum(), scroll()) << "the page runs on below the heading";
    EXPECT_GT(scroll(), 0);
    EXPECT_EQ(scroll(), GuidePanel::scrollFor(view, heading.position()));
    // The heading's line, where the caret at its first character stands: the 2-point inset and 4 above.
    QTextCursor at(heading);
    // cursorRect counts from the top of the visible area, not of the document, so after the scroll
    // it gives the heading's distance from the view's edge.
    EXPECT_NEAR(view.cursorRect(at).top(), 6, 1);
}

TEST_F(GuidePanelTest, TheTargetIsTheFirstCharacterOfTheSectionsHeading) {
    const std::vector<GuideChapter>& book = GuideBook::chapters();
    for (const char* id : {"verdany-scrivania", "tempo-turbo", "aiuto-guida-faq", "giardinaggio-palette"}) {
        SCOPED_TRACE(id);
        const std::optional<GuideBook::Place> place = GuideBook::find(book, id);
        ASSERT_TRUE(place);
        const GuidePage page = GuidePages::chapter(book, place->chapter, std::string(id));
        ASSERT_TRUE(page.top);
        // A fresh document makes the page's text start at position 0, the origin that page.top
        // counts from.
        QTextDocument document;
        writeRuns(document, page.text);
        const QTextBlock heading = document.findBlock(*page.top);
        // findBlock returns the block that holds a position, even one in its middle; the equal
        // positions prove that top is the block's first character.
        EXPECT_EQ(heading.position(), *page.top);
        EXPECT_EQ(heading.text().toStdString(), book[place->chapter].sections[place->section].title);
    }
    // No target comes back when no section is asked for, nor when the section belongs to another
    // chapter: "tempo-turbo" is in chapter index 6, not 0.
    EXPECT_FALSE(GuidePages::chapter(book, 0, std::nullopt).top);
    EXPECT_FALSE(GuidePages::chapter(book, 0, std::string("tempo-turbo")).top) << "not in chapter 1";
}

TEST_F(GuidePanelTest, AnAnchorThatNamesNoSectionShowsTheIndexAtTheTop) {
    open("non-esiste");
    EXPECT_EQ(scroll(), 0);
    EXPECT_TRUE(lines.empty()) << "no chapter line";
    EXPECT_EQ(blocks().at(0), "1. Cos'è Verdany");
}

TEST_F(GuidePanelTest, TheIndexListsEveryChapterAsALinkOverItsIntroduction) {
    open(std::nullopt);
    const std::vector<GuideChapter>& book = GuideBook::chapters();
    // Two blocks for each chapter, title and introduction. The loop below steps by two and relies
    // on this, hence the assertion.
    ASSERT_EQ(page().blockCount(), static_cast<int>(2 * book.size()));
    QTextBlock b = page().begin();
    for (size_t i = 0; i < book.size(); ++i, b = b.next().next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.text().toStdString(), std::to_string(i + 1) + ". " + book[i].title);
        EXPECT_EQ(linkAt(b).toStdString(), "c" + std::to_string(i));
        EXPECT_EQ(b.blockFormat().topMargin(), i == 0 ? 0 : 10);
        EXPECT_EQ(b.begin().fragment().charFormat().font().weight(), QFont::DemiBold);
        EXPECT_TRUE(linkAt(b.next()).isEmpty()) << "the introduction is no link";
    }
    // Chapter 7's introduction: "Turbo" semibold at 11 points, without its asterisks.
    const QTextBlock intro = block(
        "Come passa il tempo per le tue piante, come cambiare il ritmo e come "
        "funziona il Turbo.");
    ASSERT_TRUE(intro.isValid());
    // Guards the loop: if "Turbo" were not a run of its own, each fragment would be expected to be
    // regular and the missing emphasis would go unnoticed.
    bool sawTurbo = false;
    for (auto it = intro.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const bool turbo = fragment.text() == "Turbo";
        sawTurbo |= turbo;
        EXPECT_EQ(fragment.charFormat().font().weight(), turbo ? QFont::DemiBold : QFont::Normal);
        EXPECT_EQ(fragment.charFormat().font().pointSizeF(), systemFont(11).pointSizeF());
    }
    EXPECT_TRUE(sawTurbo);
}

TEST_F(GuidePanelTest, AChapterPageRunsFromTheBackLinkToTheNextChapter) {
    open("attrezzi-acqua");
    EXPECT_EQ(lines, std::vector<std::string>{"guida: capitolo 3 (attrezzi-acqua)"});
    const QTextBlock back = page().begin();
    EXPECT_EQ(back.text(), "‹ Indice");
    EXPECT_EQ(linkAt(back), "indice");
    EXPECT_EQ(back.next().text(), "3. Gli attrezzi");
    EXPECT_EQ(back.next().blockFormat().topMargin(), 8);
    EXPECT_TRUE(linkAt(back.next()).isEmpty());
    const QTextBlock next = page().lastBlock();
    EXPECT_EQ(next.text(), "4. Cura e salute ›");
    // The page shown has index 2, so the next one is link "c3" with the title number 4.
    EXPECT_EQ(linkAt(next), "c3");
    EXPECT_EQ(next.blockFormat().topMargin(), 14);

    // "**Fine lavoro**" of the palette's section: semibold among regular text, bullets as written.
    guide.showChapter(1, std::nullopt);
    const QTextBlock bullet = block("• Fine lavoro;");
    ASSERT_TRUE(bullet.isValid());
    // Each fragment is a run of one format, so the bullet and the emphasised words come as
    // separate steps of the iterator.
    auto it = bullet.begin();
    EXPECT_EQ(it.fragment().text(), "• ");
    EXPECT_EQ(it.fragment().charFormat().font().weight(), QFont::Normal);
    ++it;
    EXPECT_EQ(it.fragment().text(), "Fine lavoro");
    EXPECT_EQ(it.fragment().charFormat().font().weight(), QFont::DemiBold);
    EXPECT_EQ(it.fragment().charFormat().font().pointSizeF(), systemFont(12).pointSizeF());
}

TEST_F(GuidePanelTest, TheLastChapterEndsWithItsLastSection) {
    open("aiuto-guida-faq");
    const std::string last = GuideBook::chapters().back().sections.back().text;
    // When the text has no newline, rfind gives npos, and npos + 1 wraps to 0, so the whole text
    // counts as the last line.
    QString lastLine = QString::fromStdString(last.substr(last.rfind('\n') + 1));
    EXPECT_EQ(page().lastBlock().text(), lastLine.remove("**"));
    for (QTextBlock b = page().begin(); b.isValid(); b = b.next()) EXPECT_NE(linkAt(b), "c11") << "no next";
}

TEST_F(GuidePanelTest, LinksOpenChaptersAndTheIndexAndNothingOutsideTheBook) {
    QTextBrowser& view = open("tempo-fermo");
    // Drops the line that open() logged, leaving those of the links alone.
    lines.clear();
    EXPECT_TRUE(guide.linkClicked(&view, "c0"));
    EXPECT_EQ(blocks().at(1), "1. Cos'è Verdany");
    EXPECT_EQ(scroll(), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"guida: capitolo 1"});

    EXPECT_TRUE(guide.linkClicked(&view, "indice"));
    EXPECT_EQ(blocks().at(0), "1. Cos'è Verdany");
    EXPECT_EQ(scroll(), 0);

    // A click on the page's own link reaches the handler through the view.
    emit view.anchorClicked(QUrl("c10"));
    EXPECT_EQ(blocks().at(1), "11. Impostazioni e aiuto");

    const QString shown = page().toPlainText();
    // One past the last chapter "c10", a negative number, one too large for a 32-bit int, no
    // digits, no number, a web address and an empty value: each is answered with true and leaves
    // the page as it was.
    for (const char* value : {"c11", "c-1", "c999999999999", "c", "cx", "https://esempio.it", ""}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(guide.linkClicked(&view, value)) << "handled, so that nothing else opens it";
        EXPECT_EQ(page().toPlainText(), shown);
    }
    // The lines of "c0" and "c10"; neither the index nor a refused link adds one.
    EXPECT_EQ(lines.size(), 2u);

    QTextBrowser other;
    EXPECT_FALSE(guide.linkClicked(&other, "c0")) << "not the guide's view";
    EXPECT_EQ(page().toPlainText(), shown);
    guide.showChapter(11, std::nullopt);
    EXPECT_EQ(page().toPlainText(), shown) << "a chapter outside the book";
}

TEST_F(GuidePanelTest, PageChangesDoNothingOnceTheViewIsGone) {
    open(std::nullopt);
    delete body;
    // TearDown deletes body again, so the pointer must be null by then.
    body = nullptr;
    EXPECT_EQ(guide.view(), nullptr);
    guide.showIndex();
    guide.setGuide(GuidePages::index(GuideBook::chapters()).text, 3);
    // The panel's own view is null here too, so comparing the two pointers is not enough: null has
    // to be refused.
    EXPECT_FALSE(guide.linkClicked(nullptr, "c0"));
}

}  // namespace
}  // namespace verdany
