/*
 * Converts the interface language choice to and from its stored code, names it for display, and
 * reports the language in use. toString() and appLanguageFrom() must stay inverses, or a saved
 * choice would not read back.
 */
#include "panels/app_language.h"

#include "platform/localization.h"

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
    // The match is exact, so "IT" also ends here, and the caller decides what an unknown code
    // means.
    return std::nullopt;
}

std::string name(AppLanguage language) {
    switch (language) {
        case AppLanguage::system:
            return localized("Come il sistema");
        case AppLanguage::italian:
            return "Italiano";
        case AppLanguage::english:
            return "English";
    }
    return "";
}

std::string appLanguage() {
    const std::string& shown = Localization::current().language();
    return shown.empty() ? "it" : shown;
}

}  // namespace verdany
