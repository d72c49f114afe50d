#pragma once

#include <optional>
#include <string>

namespace verdany {

// The language of the user interface chosen in the settings.
enum class AppLanguage { system, italian, english };

// "", "it", "en".
std::string toString(AppLanguage language);
std::optional<AppLanguage> appLanguageFrom(const std::string& raw);

}  // namespace verdany
