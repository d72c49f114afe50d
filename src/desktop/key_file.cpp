/*
 * Splits text into groups in one forward pass and finds names by linear scans in file order, so
 * the earliest match wins. Repeated headers aren't merged: the second becomes a group of its own,
 * which group() doesn't reach.
 */
#include "desktop/key_file.h"

namespace verdany {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> KeyFile::Group::value(std::string_view key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return std::nullopt;
}

KeyFile KeyFile::parse(std::string_view text) {
    KeyFile file;
    size_t start = 0;
    // A final line without a newline ends at size(), which puts start past it and stops the loop;
    // start equal to size() is still valid for substr.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            file.groups.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        // Only the first '=' splits, so "a=b=c" stores "b=c" under "a". Entries before the first
        // header are dropped.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || file.groups.empty()) continue;
        const std::string_view key = trimmed(line.substr(0, eq));
        if (key.empty()) continue;
        file.groups.back().entries.emplace_back(std::string(key), std::string(trimmed(line.substr(eq + 1))));
    }
    return file;
}

const KeyFile::Group* KeyFile::group(std::string_view name) const {
    for (const Group& g : groups)
        if (g.name == name) return &g;
    return nullptr;
}

}  // namespace verdany
