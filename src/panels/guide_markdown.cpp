/*
 * Turns light Markdown into styled runs in two passes per paragraph. The text is trimmed and cut
 * at empty lines; in each piece the marks that would open a block are escaped, and md4c then
 * parses the result. Its callbacks share one Walk, passed as user data, which counts the open
 * spans and collects the characters under the style in force. The collected spans become runs, of
 * which only the paragraph's first starts a new paragraph.
 */
#include "panels/guide_markdown.h"

#include <cctype>
#include <string_view>

#include <md4c.h>

#include "panels/label_style.h"

namespace verdany {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// The end of the line counts as a blank, since a lone "-" or "1." opens an empty list item too.
bool blankAt(std::string_view text, size_t i) {
    return i >= text.size() || text[i] == ' ' || text[i] == '\t';
}

// A rule: three or more of one of "-", "_", "*" and nothing else but blanks.
bool isRule(std::string_view text) {
    const char mark = text.front();
    size_t marks = 0;
    for (char c : text) {
        if (c == mark) {
            ++marks;
        } else if (c != ' ' && c != '\t') {
            return false;
        }
    }
    return marks >= 3;
}

// Where a CommonMark block would start at the front of `line` (after its indentation): the offset of
// the character to escape, or none when the line opens no block.
std::optional<size_t> blockMark(std::string_view line) {
    // The line must not be empty; inlineOnly passes it from its first character that is not a
    // space.
    const char c = line.front();
    // An "=" could make a heading of the line above. Escaping more than needed, as in "#tag", does
    // not show: a backslash before ASCII punctuation yields the bare character.
    if (c == '#' || c == '>' || c == '=') return 0;
    // The blank is required so that a line opening with "*word*" keeps its emphasis.
    if ((c == '-' || c == '+' || c == '*') && blankAt(line, 1)) return 0;
    if ((c == '-' || c == '_' || c == '*') && isRule(line)) return 0;
    if (line.starts_with("```") || line.starts_with("~~~")) return 0;
    // A link reference definition would take the whole line away.
    if (c == '[' && line.find("]:") != std::string_view::npos) return 0;
    // A CommonMark list number has at most nine digits, so counting stops at the tenth, which
    // rules a list out. The offset returned is that of the "." or ")", because a backslash before
    // a digit would be shown.
    size_t digits = 0;
    while (digits < line.size() && digits < 10 && std::isdigit(static_cast<unsigned char>(line[digits])))
        ++digits;
    if (digits > 0 && digits <= 9 && digits < line.size() && (line[digits] == '.' || line[digits] == ')') &&
        blankAt(line, digits + 1))
        return digits;
    return std::nullopt;
}

// `paragraph` with a backslash before every mark that would open a block at the start of a line, so
// that md4c reads the whole paragraph as inline text.
std::string inlineOnly(std::string_view paragraph) {
    std::string out;
    out.reserve(paragraph.size() + 8);
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t end = paragraph.find('\n', start);
        if (end == std::string_view::npos) end = paragraph.size();
        const std::string_view line = paragraph.substr(start, end - start);
        const size_t lead = line.find_first_not_of(' ');
        if (lead != std::string_view::npos) {
            const std::string_view rest = line.substr(lead);
            if (const std::optional<size_t> mark = blockMark(rest)) {
                // For "  12. x" the lead is 2 and the mark 2, so four characters are copied before
                // the backslash, giving "  12\. x".
                out.append(line.substr(0, lead + *mark));
                out.push_back('\\');
                out.append(rest.substr(*mark));
            } else {
                out.append(line);
            }
        } else {
            out.append(line);
        }
        if (end == paragraph.size()) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

// What the md4c callbacks gather while they walk one paragraph.
struct Walk {
    std::vector<MarkdownSpan> spans;
    // Counters rather than flags, so that closing an inner strong span nested in another leaves
    // the outer one in force.
    int strong = 0;
    int emphasis = 0;
    int blocks = 0;

    void append(std::string_view text) {
        const bool isStrong = strong > 0;
        const bool isEmphasis = emphasis > 0;
        // Text of the same style joins the last span, so "a `b` c", which md4c delivers in three
        // pieces, comes out as one span.
        if (!spans.empty() && spans.back().strong == isStrong && spans.back().emphasis == isEmphasis) {
            spans.back().text.append(text);
        } else {
            spans.push_back({.text = std::string(text), .strong = isStrong, .emphasis = isEmphasis});
        }
    }
};

int enterBlock(MD_BLOCKTYPE type, void*, void* data) {
    auto& walk = *static_cast<Walk*>(data);
    // Escaping keeps a paragraph one block; should md4c still find two, they stay apart by a line.
    if (type != MD_BLOCK_DOC && walk.blocks++ > 0) walk.append("\n");
    return 0;
}

// Does nothing, but md4c calls this callback without checking for null, so it has to be set.
int leaveBlock(MD_BLOCKTYPE, void*, void*) {
    return 0;
}

int enterSpan(MD_SPANTYPE type, void*, void* data) {
    auto& walk = *static_cast<Walk*>(data);
    // Other span types pass unnoticed: code, links and strike-through leave only their text.
    if (type == MD_SPAN_STRONG) ++walk.strong;
    if (type == MD_SPAN_EM) ++walk.emphasis;
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* data) {
    auto& walk = *static_cast<Walk*>(data);
    if (type == MD_SPAN_STRONG) --walk.strong;
    if (type == MD_SPAN_EM) --walk.emphasis;
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR* chars, MD_SIZE size, void* data) {
    auto& walk = *static_cast<Walk*>(data);
    switch (type) {
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR:
            walk.append("\n");
            break;
        case MD_TEXT_NULLCHAR:
            // U+FFFD in UTF-8, the character CommonMark puts in place of a NUL.
            walk.append("\xEF\xBF\xBD");
            break;
        default:
            // Entities are shown as they were typed; the guide's texts write characters themselves.
            walk.append(std::string_view(chars, size));
            break;
    }
    return 0;
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::optional<std::vector<MarkdownSpan>> markdownSpans(const std::string& paragraph) {
    const std::string source = inlineOnly(paragraph);
    // Zeroed first, as md4c expects zero in its version field and null in the optional callbacks
    // not set below.
    MD_PARSER parser{};
    // Without the first two flags "<b>" would be read as HTML and a line indented by four spaces
    // as code. Strike-through is switched on only so that its tildes are dropped.
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_NOINDENTEDCODEBLOCKS | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = text;
    Walk walk;
    // A callback returning anything but zero would also end the parse here; those above all return
    // zero.
    if (md_parse(source.data(), static_cast<MD_SIZE>(source.size()), &parser, &walk) != 0)
        return std::nullopt;
    return walk.spans;
}

std::vector<TextRun> guideMarkdown(const std::string& text, const MarkdownStyle& style) {
    std::vector<TextRun> runs;
    auto run = [&](std::string chars, bool strong, bool emphasis, bool first) {
        QFont font = systemFont(style.size, strong ? QFont::DemiBold : QFont::Normal);
        font.setItalic(emphasis);
        runs.push_back({.text = std::move(chars),
                        .font = font,
                        .color = style.color,
                        .newParagraph = first,
                        .spacingBefore = style.spacingBefore,
                        .spacingAfter = style.spacingAfter,
                        .lineSpacing = style.lineSpacing});
    };
    const std::string_view whole = trimmed(text);
    size_t start = 0;
    while (true) {
        const size_t end = whole.find("\n\n", start);
        const std::string paragraph(whole.substr(start, end == std::string_view::npos ? end : end - start));
        const std::optional<std::vector<MarkdownSpan>> spans = markdownSpans(paragraph);
        // A refused paragraph is shown raw; one that parses to nothing still gives an empty run.
        // So "a", four line feeds and "b" make three paragraphs, the middle one blank, and an
        // empty text makes one run.
        if (!spans || spans->empty()) {
            run(spans ? std::string() : paragraph, false, false, true);
        } else {
            // "**Ab** c" gives two runs, "Ab" semibold and " c" regular; only the first opens the
            // paragraph, so they share a line.
            for (size_t i = 0; i < spans->size(); ++i)
                run((*spans)[i].text, (*spans)[i].strong, (*spans)[i].emphasis, i == 0);
        }
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return runs;
}

}  // namespace verdany
