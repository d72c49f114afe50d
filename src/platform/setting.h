#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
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

// The values a numeric setting's control offers, so that a value stored by hand or by another program
// never reaches code that was only ever handed those: a number below `least` reads as `least`, one above
// `most` as `most`, and with `offered` any number reads as the nearest of those (the first of two as
// near). Settings of other kinds have no limits.
template <class T>
struct SettingLimits {};
template <>
struct SettingLimits<int64_t> {
    int64_t least = std::numeric_limits<int64_t>::min();
    int64_t most = std::numeric_limits<int64_t>::max();

    int64_t operator()(int64_t value) const { return value < least ? least : value > most ? most : value; }
};
template <>
struct SettingLimits<double> {
    double least = -std::numeric_limits<double>::max();
    double most = std::numeric_limits<double>::max();
    std::span<const double> offered{};

    double operator()(double value) const {
        value = value < least ? least : value > most ? most : value;
        if (offered.empty()) return value;
        // Held within the list first: far beyond it every entry is equally near to a real's precision.
        double lowest = offered.front();
        double highest = offered.front();
        for (double option : offered) {
            lowest = option < lowest ? option : lowest;
            highest = option > highest ? option : highest;
        }
        value = value < lowest ? lowest : value > highest ? highest : value;
        double nearest = offered.front();
        for (double option : offered) {
            if (std::abs(option - value) < std::abs(nearest - value)) nearest = option;
        }
        return nearest;
    }
};

// One setting of the user's defaults, declared once by the code that owns it:
//     inline constexpr Setting<int64_t> speed{"speed", 1, {.least = 0, .most = 14}};
// and read and written through the settings owner the application hands in (platform/settings.h). An
// absent key, a value that does not convert, and a real that is not finite read as `fallback`; a
// number is held to `limits`; nothing is written back.
template <class T>
struct Setting {
    using Value = T;

    const char* key;
    typename SettingFallback<T>::type fallback{};
    SettingLimits<T> limits{};

    // The setting's value for what is stored under its key (none when the key is absent). Every read
    // of a setting comes through here.
    T from(const DefaultsValue* stored) const {
        if (stored) {
            if (std::optional<T> value = settingAs<T>(*stored)) {
                if constexpr (std::is_same_v<T, double>) {
                    if (!std::isfinite(*value)) return fallbackValue();
                }
                if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
                    return limits(*value);
                } else {
                    return std::move(*value);
                }
            }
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
