#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panels/guide_chapter.h"

namespace verdany {

class Localization;

// The application's own user guide: a fixed book of chapters. Its texts are Italian localization keys;
// the book speaks the language that is current when it is first used, and a change of language takes
// effect with the relaunch that follows it.
struct GuideBook {
    // The book in the process's language, made on first use and constant after.
    static const std::vector<GuideChapter>& chapters();
    // The book with every title, introduction and text looked up in `texts`; ids are not looked up.
    static std::vector<GuideChapter> chapters(const Localization& texts);

    // Where the section `id` stands: its chapter's position and its own position in that chapter; none
    // when no section has that id.
    struct Place {
        size_t chapter = 0;
        size_t section = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };
    static std::optional<Place> find(const std::vector<GuideChapter>& book, const std::string& id);
};

}  // namespace verdany
