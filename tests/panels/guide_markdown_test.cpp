// The guide's light Markdown: which marks style a span, which are dropped with their text kept, what
// stays as written, and the runs a text becomes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTextBlock>

#include "panels/guide_markdown.h"
#include "panels/label_style.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// Checks the guide's Markdown in two stages: markdownSpans() splits one paragraph into spans with
// strong and emphasis flags, and guideMarkdown() turns a whole text into runs with fonts, colours
// and spacing. The small builders here spell out expected spans, which are compared as strings so
// that a failure is readable. The first stage needs no application, while the second works with
// fonts and colours and gets one from its fixture. One test also writes the runs into a
// QTextDocument to see the paragraphs that come out.
MarkdownSpan plain(std::string text) {
    return {.text = std::move(text)};
}
MarkdownSpan strong(std::string text) {
    return {.text = std::move(text), .strong = true};
}
MarkdownSpan italic(std::string text) {
    return {.text = std::move(text), .emphasis = true};
}
MarkdownSpan both(std::string text) {
    return {.text = std::move(text), .strong = true, .emphasis = true};
}

// Writes the flags before the bracketed text, so "**a *b* c**" becomes "S[a ]SE[b]S[ c]". The
// brackets keep span borders visible: two neighbouring plain spans would read "[a][b]" and not
// "[ab]".
std::string spansText(const std::vector<MarkdownSpan>& spans) {
    std::string out;
    for (const MarkdownSpan& span : spans)
        out += (span.strong ? "S" : "") + std::string(span.emphasis ? "E" : "") + "[" + span.text + "]";
    return out;
}

struct InlineCase {
    const char* name;
    std::string paragraph;
    std::vector<MarkdownSpan> spans;
};

TEST(GuideMarkdownTest, InlineMarksOfAParagraph) {
    // Dropping a mark must not leave a split behind: text around a removed link or code span is
    // expected as one plain span. Marks that open a block in full Markdown, such as lists,
    // headings, quotes and fences, stay as characters, because a paragraph here has inline styles
    // only.
    const std::vector<InlineCase> cases{
        {"plain", "Una pianta.", {plain("Una pianta.")}},
        {"strong", "Premi **Fine lavoro** ora", {plain("Premi "), strong("Fine lavoro"), plain(" ora")}},
        {"strong underscores", "__Fine__", {strong("Fine")}},
        {"emphasis", "non *quella*", {plain("non "), italic("quella")}},
        {"emphasis underscores", "non _quella_ qui", {plain("non "), italic("quella"), plain(" qui")}},
        {"emphasis nested in strong", "**a *b* c**", {strong("a "), both("b"), strong(" c")}},
        {"strong nested in emphasis", "*a **b***", {italic("a "), both("b")}},
        {"strong and emphasis at once", "***tutto***", {both("tutto")}},
        {"unclosed strong stays as written", "**Fine lavoro", {plain("**Fine lavoro")}},
        {"unclosed emphasis stays as written", "a *b", {plain("a *b")}},
        {"escaped marks stay as characters", "\\*non\\* \\*\\*così\\*\\*", {plain("*non* **così**")}},
        {"a lone asterisk between blanks", "3 * 4", {plain("3 * 4")}},
        {"link dropped to its text", "vedi [la guida](https://esempio.it) qui", {plain("vedi la guida qui")}},
        {"link in strong keeps the strong", "**[Guida](x)**", {strong("Guida")}},
        {"autolink dropped to its address", "<https://esempio.it>", {plain("https://esempio.it")}},
        {"code span shows its text", "il tasto `F`", {plain("il tasto F")}},
        {"strike-through shows its text", "~~via~~ resta", {plain("via resta")}},
        {"html stays as written", "a <b>c</b>", {plain("a <b>c</b>")}},
        {"line feeds kept", "riga uno\nriga due", {plain("riga uno\nriga due")}},
        {"bullets kept", "• **uno**;\n• due", {plain("• "), strong("uno"), plain(";\n• due")}},
        {"dash list kept", "- uno\n- due", {plain("- uno\n- due")}},
        {"star list kept", "* uno", {plain("* uno")}},
        {"numbered line kept", "1. uno\n2) due", {plain("1. uno\n2) due")}},
        {"heading mark kept", "# Titolo", {plain("# Titolo")}},
        {"quote mark kept", "> detto", {plain("> detto")}},
        {"rule kept", "sopra\n---", {plain("sopra\n---")}},
        {"setext underline kept", "sopra\n===", {plain("sopra\n===")}},
        {"fence kept", "```\ncodice\n```", {plain("```\ncodice\n```")}},
        {"reference definition kept", "[a]: b", {plain("[a]: b")}},
        {"keys in parentheses", "(1)–(6) e (Ctrl+Z)", {plain("(1)–(6) e (Ctrl+Z)")}},
        {"quotes of the interface", "«Guida ›»", {plain("«Guida ›»")}},
    };
    for (const InlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<MarkdownSpan>> spans = markdownSpans(c.paragraph);
        // The result is optional, so it has to hold a value before it is dereferenced below.
        ASSERT_TRUE(spans);
        EXPECT_EQ(spansText(*spans), spansText(c.spans));
    }
}

class GuideMarkdownRunsTest : public ::testing::Test {
protected:
    // An initializer is used instead of SetUp() because members are initialised in order: the
    // comma expression makes the application first, and labelColor() for the style below is called
    // after it.
    bool appMade = (test::qtApp(), true);
    const MarkdownStyle style{.size = 12, .color = labelColor()};
};

TEST_F(GuideMarkdownRunsTest, StrongIsSemiboldAndEmphasisItalicAtTheStylesSize) {
    const std::vector<TextRun> runs = guideMarkdown("Premi **Fine lavoro**, non *quella*.", style);
    // The text splits into "Premi ", "Fine lavoro", ", non ", "quella" and ".", which puts the
    // styled runs at 1 and 3.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].text, "Fine lavoro");
    EXPECT_EQ(runs[1].font.weight(), QFont::DemiBold);
    EXPECT_FALSE(runs[1].font.italic());
    EXPECT_EQ(runs[3].text, "quella");
    EXPECT_TRUE(runs[3].font.italic());
    EXPECT_EQ(runs[3].font.weight(), QFont::Normal);
    for (const TextRun& run : runs) {
        // Compared with what systemFont(12) reports and not with 12 itself, so the test holds
        // whatever point size that helper chooses.
        EXPECT_EQ(run.font.pointSizeF(), systemFont(12).pointSizeF());
        EXPECT_EQ(run.color, labelColor());
        EXPECT_EQ(run.spacingBefore, 0);
        EXPECT_EQ(run.spacingAfter, 4);
        EXPECT_EQ(run.lineSpacing, 1.5);
        EXPECT_TRUE(run.link.empty()) << "a Markdown link is not clickable";
    }
    EXPECT_TRUE(runs[0].newParagraph);
    // Starts at 1 because a paragraph is marked on its first run alone; a flag on a later run
    // would break the sentence in the middle.
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_FALSE(runs[i].newParagraph);
}

TEST_F(GuideMarkdownRunsTest, AnEmptyLineSeparatesParagraphsAndTheEndsAreTrimmed) {
    // Covers three rules at once: the outer line feeds and the two leading blanks go, the empty
    // line separates paragraphs, and the single line feed between the bullets stays inside its
    // run.
    const std::vector<TextRun> runs = guideMarkdown("\n  Primo.\n\n• uno\n• due\n\n", style);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Primo.");
    EXPECT_EQ(runs[1].text, "• uno\n• due");
    EXPECT_TRUE(runs[0].newParagraph);
    EXPECT_TRUE(runs[1].newParagraph);

    QTextDocument document;
    writeRuns(document, runs);
    EXPECT_EQ(document.toPlainText(), "Primo.\n• uno\n• due") << "one line feed between paragraphs";
    // Two runs give three blocks, because the line feed inside the second run starts a block of
    // its own.
    EXPECT_EQ(document.blockCount(), 3);
    // The space of 4 after a paragraph reaches the document as the bottom margin of its block.
    EXPECT_EQ(document.firstBlock().blockFormat().bottomMargin(), 4);
}

TEST_F(GuideMarkdownRunsTest, TheIndexSizeCarriesIntoItsStrongSpans) {
    const std::vector<TextRun> runs =
        guideMarkdown("come funziona il **Turbo**.", {.size = 11, .color = secondaryLabelColor()});
    // "come funziona il ", "Turbo" and ".": the strong span is a run of its own and must take its
    // size and colour from the style passed in.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "Turbo");
    EXPECT_EQ(runs[1].font.weight(), QFont::DemiBold);
    EXPECT_EQ(runs[1].font.pointSizeF(), systemFont(11).pointSizeF());
    EXPECT_EQ(runs[1].color, secondaryLabelColor());
}

}  // namespace
}  // namespace verdany
