#pragma once

#include <cstdint>
#include <optional>

#include "platform/defaults_store.h"

namespace verdany {

// The conditional casts by which a stored value reads as a setting of another kind: a number becomes an
// integer only when its value is integral, a real only when the real holds it exactly, a bool only when
// it is 0 or 1; a text converts to no number.
std::optional<int64_t> settingAsInt(const DefaultsValue& value);
std::optional<double> settingAsDouble(const DefaultsValue& value);
std::optional<bool> settingAsBool(const DefaultsValue& value);

// One setting of the user's defaults, declared once by the code that owns it:
//     inline constexpr Setting<int64_t> speed{"speed", 1};
// An absent key, or a value that does not convert, reads as `fallback`; nothing is written back.
template <class T>
struct Setting {
    const char* key;
    T fallback;

    T get(const DefaultsStore& store = DefaultsStore::standard()) const;
    // Stores `value`; false when the store refused it or could not write its file.
    bool set(T value, DefaultsStore& store = DefaultsStore::standard()) const {
        return store.set(key, value);
    }
    bool remove(DefaultsStore& store = DefaultsStore::standard()) const { return store.remove(key); }
};

template <>
int64_t Setting<int64_t>::get(const DefaultsStore& store) const;
template <>
double Setting<double>::get(const DefaultsStore& store) const;
template <>
bool Setting<bool>::get(const DefaultsStore& store) const;

}  // namespace verdany
