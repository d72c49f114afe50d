#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QColor>

#include "panels/rich_label.h"

namespace verdany {

// One stretch of a parsed paragraph: its characters without markup and its inline emphasis.
struct MarkdownSpan {
    std::string text;
    bool strong = false;    // double asterisks or underscores
    bool emphasis = false;  // single asterisks or underscores

    friend bool operator==(const MarkdownSpan&, const MarkdownSpan&) = default;
};

// The inline marks of one paragraph of the guide's light Markdown, parsed by md4c as CommonMark: strong
// and emphasis are kept, every other mark is dropped with its text kept (code spans, links and their
// targets, strike-through), and line feeds stay as written. Block syntax is not interpreted: a line that
// would open a list, a heading, a quote, a fence or a rule stays plain text, so the guide's "• " lists
// and numbered lines read as written. Adjacent spans of one style are joined. None when md4c refuses
// the text, so that the caller shows it raw.
std::optional<std::vector<MarkdownSpan>> markdownSpans(const std::string& paragraph);

// How the light Markdown is set: the size and colour of its text and its paragraphs' spacing in points.
struct MarkdownStyle {
    double size = 12;
    QColor color;
    double spacingBefore = 0;
    double spacingAfter = 4;
    double lineSpacing = 1.5;
};

// The guide's light Markdown as styled runs: the text trimmed, split into paragraphs at each empty line
// ("\n\n"), each paragraph a run of its own with the style's spacing, strong spans semibold, emphasized
// ones italic; a paragraph md4c refuses is shown as its raw characters.
std::vector<TextRun> guideMarkdown(const std::string& text, const MarkdownStyle& style);

}  // namespace verdany
