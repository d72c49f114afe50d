#pragma once

#include <string>

namespace verdany {

// One titled section of the guide book. The id is the stable key by which hover help opens the guide
// at this section, so it is never localized and never changes; title and text are localized, the text
// in the guide's light Markdown.
struct GuideSection {
    std::string id;
    std::string title;
    std::string text;

    friend bool operator==(const GuideSection&, const GuideSection&) = default;
};

}  // namespace verdany
