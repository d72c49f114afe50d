#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace verdany {

// An argument of a localized text: "%lld" takes an integer, "%@" a text.
using LocalizedArg = std::variant<int64_t, std::string>;

// The texts of the user interface. Keys are the Italian texts themselves; a table maps them to
// another language, and a key the table lacks is shown as it stands.
class Localization {
public:
    // Italian, the language of the keys.
    Localization() = default;
    // The texts of `language` ("en"), by their Italian keys.
    explicit Localization(std::map<std::string, std::string> table, std::string language = "en")
        : table_(std::move(table)), language_(std::move(language)) {}

    // The table of `language` from `folder`/<language>.json, a JSON object of Italian keys and texts.
    // Italian needs no table; where one stands beside the others it rewords the keys it holds. A missing
    // or damaged table gives an empty one and a line in `problem` (a missing Italian one, no line).
    static Localization load(const std::filesystem::path& folder, const std::string& language,
                             std::string* problem = nullptr);

    // "it" or "en": the first of the preferred languages (BCP 47 or POSIX names, best first) that the
    // application has texts for; English when none matches.
    static std::string chooseLanguage(const std::vector<std::string>& preferred);

    // The process's texts; set once at start before other threads look texts up.
    static const Localization& current();
    static void setCurrent(Localization localization);

    // The language the texts are shown in: "it" for the keys themselves, else the table's; a table
    // that failed to load shows the keys, so Italian.
    const std::string& language() const { return language_; }

    std::string text(const std::string& key) const;
    std::string format(const std::string& key, const std::vector<LocalizedArg>& args) const;

    // Fills "%lld", "%@", their numbered forms "%1$lld" and "%2$@", and "%%". The text comes from a
    // table file, so it is never handed to printf: a specifier takes whatever argument is in its
    // place, and one without an argument stays as written.
    static std::string substitute(const std::string& format, const std::vector<LocalizedArg>& args);

private:
    std::map<std::string, std::string> table_;
    std::string language_ = "it";
};

// Shorthands for `Localization::current()`.
std::string localized(const std::string& key);
std::string localizedFormat(const std::string& key, const std::vector<LocalizedArg>& args);

}  // namespace verdany
