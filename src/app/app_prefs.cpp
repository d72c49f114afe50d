#include "app/app_prefs.h"

#include "base/json_depth.h"
#include "platform/defaults_store.h"

namespace verdany {
namespace {

DefaultsStore& defaults() {
    return DefaultsStore::standard();
}

}  // namespace

AppLanguage AppPrefs::language() {
    auto raw = defaults().string("lingua");
    if (!raw) return AppLanguage::system;
    return appLanguageFrom(*raw).value_or(AppLanguage::system);
}

void AppPrefs::setLanguage(AppLanguage language) {
    defaults().set("lingua", toString(language));
    if (language == AppLanguage::system) {
        defaults().remove("AppleLanguages");
    } else {
        defaults().set("AppleLanguages", std::vector<std::string>{toString(language)});
    }
}

TimeLapseChoice AppPrefs::timeLapse() {
    auto data = defaults().data("timeLapse");
    if (!data) return {};
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    if (!jsonWithinDepth(text)) return {};
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return {};
    try {
        return TimeLapseChoice::decode(json);
    } catch (const std::exception&) {
        return {};
    }
}

void AppPrefs::setTimeLapse(const TimeLapseChoice& choice) {
    std::optional<nlohmann::ordered_json> json = choice.encode();
    if (!json) {
        defaults().remove("timeLapse");
        return;
    }
    std::string text = json->dump();
    defaults().set("timeLapse", DefaultsData(text.begin(), text.end()));
}

}  // namespace verdany
