#pragma once

#include <array>
#include <optional>
#include <string>

namespace verdany {

// The language of the user interface chosen in the settings; the system's follows the desktop's own.
enum class AppLanguage { system, italian, english };

// Every choice, in the order the settings offer them.
inline constexpr std::array<AppLanguage, 3> allAppLanguages{AppLanguage::system, AppLanguage::italian,
                                                            AppLanguage::english};

// The stored raw value: "", "it", "en".
std::string toString(AppLanguage language);
// None for any other raw value.
std::optional<AppLanguage> appLanguageFrom(const std::string& raw);
// What the choice is called: "Come il sistema" localized; "Italiano" and "English" in their own
// language, so that a reader of either finds theirs.
std::string name(AppLanguage language);

// The language the interface is shown in now, "it" or "en": the table this copy took at its start,
// whatever was chosen since. The gift service hears it with every plant sent.
std::string appLanguage();

}  // namespace verdany
