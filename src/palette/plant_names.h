#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace verdany {

// The rule that keeps plant names unique as shown, ignoring letter case, across the desktop and the
// plants set aside, and what a rename asks for. Pure: the callers gather the names.
namespace PlantNames {

// The most characters a name keeps, counted as a person counts them (one accented letter or one emoji
// is one, however many code points make it).
inline constexpr int64_t maxLength = 40;

// One shown name and the plant number it belongs to.
struct Named {
    int64_t number = 0;
    std::string name;
};

// White space and line breaks trimmed from both ends, then at most the first 40 characters.
std::string trimmed(const std::string& text);
// Equal ignoring letter case, in any script.
bool same(const std::string& a, const std::string& b);
// Where `name` is already used by a plant other than `except`, as a text to show ("Ficus 3 sulla
// Scrivania"); none when it is free. The desktop is asked first, then the plants set aside.
std::optional<std::string> taken(const std::string& name, int64_t except, std::span<const Named> desktop,
                                 std::span<const Named> aside);

// What renaming a plant to a typed text comes to.
struct Rename {
    // The message of a refused name; none when accepted or when nothing changes.
    std::optional<std::string> refusal;
    // Whether the plant's custom name changes to `customName` (none: the default name again).
    bool changes = false;
    std::optional<std::string> customName;
};
struct RenameInput {
    std::string text;
    std::optional<std::string> customName;
    std::string defaultName;
    int64_t number = 0;
    std::span<const Named> desktop;
    std::span<const Named> aside;
};
// An empty text or the default name drops the custom name; the current custom name changes nothing;
// a name in use elsewhere is refused with "Il nome «…» è già usato: …".
Rename rename(const RenameInput& input);

}  // namespace PlantNames

}  // namespace verdany
