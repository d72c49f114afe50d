#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verdany {

// A desktop's settings file of "[group]" headers and "key=value" lines, as the file managers keep their
// icon positions. Comment lines ("#"), blank lines and lines that are neither are skipped.
struct KeyFile {
    struct Group {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;

        // The first value of `key`, trimmed of blanks; none when the group lacks it.
        std::optional<std::string> value(std::string_view key) const;
    };
    std::vector<Group> groups;

    static KeyFile parse(std::string_view text);
    // The first group of that name, or null.
    const Group* group(std::string_view name) const;
};

}  // namespace verdany
