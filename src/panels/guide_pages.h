#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panels/guide_chapter.h"
#include "panels/rich_label.h"

namespace verdany {

// One page of the guide panel: its text and, when it opens at a section, the character position of
// that section's heading (as the text document counts, each paragraph break one character).
struct GuidePage {
    std::vector<TextRun> text;
    std::optional<int> top;
};

// The pages of the guide panel, built anew from the book at each showing. Main thread (fonts).
struct GuidePages {
    // Every chapter's numbered title, a link "c<position>", over its introduction.
    static GuidePage index(const std::vector<GuideChapter>& book);
    // Chapter `n` (a position in `book`): the link back to the index, the numbered title, the
    // introduction and the sections, then a link to the next chapter where there is one. The page's top
    // is the heading of the section `anchor` names, when the chapter has it.
    static GuidePage chapter(const std::vector<GuideChapter>& book, size_t n,
                             const std::optional<std::string>& anchor);
    // The document position at which run `run` of `runs` begins once they are written.
    static int position(const std::vector<TextRun>& runs, size_t run);
};

}  // namespace verdany
