#include "platform/setting.h"

#include <cmath>

namespace verdany {
namespace {

// 2^63: the first real past the range of int64_t.
constexpr double kTwo63 = 9223372036854775808.0;

template <class T, class Convert>
T read(const DefaultsStore& store, const char* key, T fallback, Convert convert) {
    const std::optional<DefaultsValue> value = store.object(key);
    if (!value) return fallback;
    return convert(*value).value_or(fallback);
}

}  // namespace

std::optional<int64_t> settingAsInt(const DefaultsValue& value) {
    if (const int64_t* i = std::get_if<int64_t>(&value)) return *i;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    if (const double* d = std::get_if<double>(&value)) {
        if (std::isfinite(*d) && *d == std::trunc(*d) && *d >= -kTwo63 && *d < kTwo63) {
            return static_cast<int64_t>(*d);
        }
    }
    return std::nullopt;
}

std::optional<double> settingAsDouble(const DefaultsValue& value) {
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        auto d = static_cast<double>(*i);
        if (d < kTwo63 && static_cast<int64_t>(d) == *i) return d;
    }
    return std::nullopt;
}

std::optional<bool> settingAsBool(const DefaultsValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        if (*i == 0 || *i == 1) return *i == 1;
    }
    if (const double* d = std::get_if<double>(&value)) {
        if (*d == 0 || *d == 1) return *d == 1;
    }
    return std::nullopt;
}

template <>
int64_t Setting<int64_t>::get(const DefaultsStore& store) const {
    return read(store, key, fallback, settingAsInt);
}

template <>
double Setting<double>::get(const DefaultsStore& store) const {
    return read(store, key, fallback, settingAsDouble);
}

template <>
bool Setting<bool>::get(const DefaultsStore& store) const {
    return read(store, key, fallback, settingAsBool);
}

}  // namespace verdany
