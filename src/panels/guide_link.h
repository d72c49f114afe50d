#pragma once

#include <cstddef>
#include <string>

namespace verdany {

// What a click on a link of the guide panel asks for.
struct GuideLink {
    enum class Kind { nothing, index, chapter };
    Kind kind = Kind::nothing;
    size_t chapter = 0;  // the chapter's position, for `chapter`

    friend bool operator==(const GuideLink&, const GuideLink&) = default;
};

// The link `value` in a book of `chapters` chapters: "indice" is the index; "c" and a decimal integer n
// is chapter n when the book has it. Anything else, a number outside the book among them, asks for
// nothing: the panel builds links to existing chapters only, so another value came from elsewhere.
GuideLink guideLink(const std::string& value, size_t chapters);

}  // namespace verdany
