#pragma once

#include <string>
#include <vector>

#include "panels/guide_section.h"

namespace verdany {

// One chapter of the guide book: its localized title, a one- or two-sentence introduction in light
// Markdown and its sections in reading order.
struct GuideChapter {
    std::string title;
    std::string intro;
    std::vector<GuideSection> sections;

    friend bool operator==(const GuideChapter&, const GuideChapter&) = default;
};

}  // namespace verdany
