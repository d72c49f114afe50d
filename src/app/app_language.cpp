/*
 * Turns the interface language into its raw text for the settings and back; the two functions are
 * inverses, so a new language needs a line in both.
 */
#include "app/app_language.h"

namespace verdany {

std::string toString(AppLanguage language) {
    switch (language) {
        case AppLanguage::system:
            return "";
        case AppLanguage::italian:
            return "it";
        case AppLanguage::english:
            return "en";
    }
    return "";
}

std::optional<AppLanguage> appLanguageFrom(const std::string& raw) {
    if (raw.empty()) return AppLanguage::system;
    if (raw == "it") return AppLanguage::italian;
    if (raw == "en") return AppLanguage::english;
    // Unknown text, even "IT", gives none; the caller picks the fallback.
    return std::nullopt;
}

}  // namespace verdany
