#include "panels/guide_pages.h"

#include <cassert>

#include <QString>

#include "panels/guide_markdown.h"
#include "panels/label_style.h"
#include "panels/panel_layout.h"
#include "platform/localization.h"

namespace verdany {
namespace {

// A semibold line of the guide in the text colour, with its paragraph's spacing before.
TextRun line(std::string text, double size, double before, std::string link = {}) {
    return {.text = std::move(text),
            .font = systemFont(size, QFont::DemiBold),
            .color = labelColor(),
            .newParagraph = true,
            .spacingBefore = before,
            .spacingAfter = 4,
            .lineSpacing = 1.5,
            .link = std::move(link)};
}

std::string numbered(size_t position, const std::string& title) {
    return std::to_string(position + 1) + ". " + title;
}

// The link that opens chapter `position`, built by appending: g++ 12 at -O3 takes a literal plus a
// temporary string for an overlapping copy and warns.
std::string chapterLink(size_t position) {
    std::string link = "c";
    link += std::to_string(position);
    return link;
}

void append(std::vector<TextRun>& to, std::vector<TextRun> runs) {
    for (TextRun& run : runs) to.push_back(std::move(run));
}

}  // namespace

GuidePage GuidePages::index(const std::vector<GuideChapter>& book) {
    GuidePage page;
    for (size_t i = 0; i < book.size(); ++i) {
        page.text.push_back(line(numbered(i, book[i].title), 13, i == 0 ? 0 : 10, chapterLink(i)));
        // The introduction, trimmed as the light Markdown trims, set smaller and fainter than a section.
        append(page.text, guideMarkdown(book[i].intro, {.size = 11, .color = secondaryLabelColor()}));
    }
    return page;
}

GuidePage GuidePages::chapter(const std::vector<GuideChapter>& book, size_t n,
                              const std::optional<std::string>& anchor) {
    assert(n < book.size() && "a chapter page of a chapter outside the book");
    const GuideChapter& chapter = book[n];
    const MarkdownStyle body{.size = 12, .color = labelColor()};
    GuidePage page;
    page.text.push_back(line(localized("‹ Indice"), 12, 0, "indice"));
    page.text.push_back(line(numbered(n, chapter.title), 16, 8));
    append(page.text, guideMarkdown(chapter.intro, body));
    for (const GuideSection& section : chapter.sections) {
        if (anchor && section.id == *anchor) page.top = position(page.text, page.text.size());
        page.text.push_back(PanelLayout::heading(section.title));
        append(page.text, guideMarkdown(section.text, body));
    }
    if (n + 1 < book.size())
        page.text.push_back(line(numbered(n + 1, book[n + 1].title) + " ›", 12, 14, chapterLink(n + 1)));
    return page;
}

int GuidePages::position(const std::vector<TextRun>& runs, size_t run) {
    int at = 0;
    for (size_t i = 0; i < runs.size() && i <= run; ++i) {
        // Every paragraph but the first begins with the break that ends the one before.
        if (i > 0 && runs[i].newParagraph) ++at;
        if (i < run) at += static_cast<int>(QString::fromStdString(runs[i].text).size());
    }
    // A run past the end begins a paragraph of its own.
    if (run >= runs.size() && !runs.empty()) ++at;
    return at;
}

}  // namespace verdany
