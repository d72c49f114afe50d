/*
 * Converts stored values to the kind a setting asks for, giving none where the conversion would
 * lose something. `Setting::from` calls these and turns none into the setting's fallback.
 */
#include "platform/setting.h"

#include <cmath>

namespace verdany {
namespace {

// 2^63: the first real past the range of int64_t.
constexpr double kTwo63 = 9223372036854775808.0;

template <class T>
std::optional<T> only(const DefaultsValue& value) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    return std::nullopt;
}

}  // namespace

template <>
std::optional<int64_t> settingAs<int64_t>(const DefaultsValue& value) {
    if (const int64_t* i = std::get_if<int64_t>(&value)) return *i;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    if (const double* d = std::get_if<double>(&value)) {
        // 3.0 reads as 3 and 2.5 as none. The range is tested before the cast, which is undefined
        // outside it; -2^63 itself fits, 2^63 does not.
        if (std::isfinite(*d) && *d == std::trunc(*d) && *d >= -kTwo63 && *d < kTwo63) {
            return static_cast<int64_t>(*d);
        }
    }
    return std::nullopt;
}

template <>
std::optional<double> settingAs<double>(const DefaultsValue& value) {
    // Infinities and NaN pass through here; `Setting::from` rejects them.
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        auto d = static_cast<double>(*i);
        // The trip back must give the same integer: 9007199254740993 (2^53 + 1) rounds to
        // 9007199254740992 and reads as none. The largest int64_t rounds up to 2^63, so the bound
        // is tested before casting back.
        if (d < kTwo63 && static_cast<int64_t>(d) == *i) return d;
    }
    return std::nullopt;
}

template <>
std::optional<bool> settingAs<bool>(const DefaultsValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        if (*i == 0 || *i == 1) return *i == 1;
    }
    if (const double* d = std::get_if<double>(&value)) {
        // NaN equals neither number, so it reads as none.
        if (*d == 0 || *d == 1) return *d == 1;
    }
    return std::nullopt;
}

template <>
std::optional<std::string> settingAs<std::string>(const DefaultsValue& value) {
    return only<std::string>(value);
}

template <>
std::optional<DefaultsData> settingAs<DefaultsData>(const DefaultsValue& value) {
    return only<DefaultsData>(value);
}

template <>
std::optional<std::vector<std::string>> settingAs<std::vector<std::string>>(const DefaultsValue& value) {
    return only<std::vector<std::string>>(value);
}

}  // namespace verdany
