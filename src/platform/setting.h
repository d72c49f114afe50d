#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace verdany {

using DefaultsData = std::vector<uint8_t>;

// One stored setting. The kinds stay apart on disk: an integer never reads back as a real, nor a
// real with an integral value as an integer, nor a number as a bool.
using DefaultsValue =
    std::variant<bool, int64_t, double, std::string, DefaultsData, std::vector<std::string>>;

// What a stored value reads as for a setting of kind T, as a conditional cast does: a number becomes an
// integer only when its value is integral, a real only when the real holds it exactly, a bool only when
// it is 0 or 1; a text converts to no number; texts, data and lists of texts read only as themselves.
template <class T>
std::optional<T> settingAs(const DefaultsValue& value);
template <>
std::optional<bool> settingAs<bool>(const DefaultsValue& value);
template <>
std::optional<int64_t> settingAs<int64_t>(const DefaultsValue& value);
template <>
std::optional<double> settingAs<double>(const DefaultsValue& value);
template <>
std::optional<std::string> settingAs<std::string>(const DefaultsValue& value);
template <>
std::optional<DefaultsData> settingAs<DefaultsData>(const DefaultsValue& value);
template <>
std::optional<std::vector<std::string>> settingAs<std::vector<std::string>>(const DefaultsValue& value);

// The form a setting's default takes in a constant declaration: texts, data and lists cannot be
// constants of their own kinds.
template <class T>
struct SettingFallback {
    using type = T;
};
template <>
struct SettingFallback<std::string> {
    using type = std::string_view;
};
template <>
struct SettingFallback<DefaultsData> {
    using type = std::span<const uint8_t>;
};
template <>
struct SettingFallback<std::vector<std::string>> {
    using type = std::span<const std::string_view>;
};

// One setting of the user's defaults, declared once by the code that owns it:
//     inline constexpr Setting<int64_t> speed{"speed", 1};
// and read and written through the settings owner the application hands in (platform/settings.h). An
// absent key, or a value that does not convert, reads as `fallback`; nothing is written back.
template <class T>
struct Setting {
    using Value = T;

    const char* key;
    typename SettingFallback<T>::type fallback{};

    // The setting's value for what is stored under its key (none when the key is absent). Every read
    // of a setting comes through here.
    T from(const DefaultsValue* stored) const {
        if (stored) {
            if (std::optional<T> value = settingAs<T>(*stored)) return std::move(*value);
        }
        return fallbackValue();
    }
    T fallbackValue() const {
        if constexpr (std::is_arithmetic_v<T>) {
            return fallback;
        } else {
            return T(fallback.begin(), fallback.end());
        }
    }
};

}  // namespace verdany
