#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/decoding_error.h"
#include "core/point.h"
#include "core/vec3.h"

// Reading of stored JSON with the errors of a strict decoder: a missing required key, a value of the
// wrong type and a required null each fail with a `DecodingError` naming the path. Integer numbers
// are accepted for real fields, integral reals for integer fields, and a null optional is absent.
namespace verdany::json_coding {

using Json = nlohmann::json;

[[noreturn]] void typeMismatch(const std::string& path, const char* expected);
[[noreturn]] void keyNotFound(const std::string& path);
[[noreturn]] void valueNotFound(const std::string& path);

std::string join(const std::string& path, const char* key);
std::string join(const std::string& path, size_t index);

void read(const Json& j, const std::string& path, double& out);
void read(const Json& j, const std::string& path, int64_t& out);
void read(const Json& j, const std::string& path, int8_t& out);
void read(const Json& j, const std::string& path, uint64_t& out);
void read(const Json& j, const std::string& path, bool& out);
void read(const Json& j, const std::string& path, std::string& out);
void read(const Json& j, const std::string& path, Point& out);
void read(const Json& j, const std::string& path, Vec3& out);

template <class T>
void read(const Json& j, const std::string& path, std::vector<T>& out) {
    if (j.is_null()) valueNotFound(path);
    if (!j.is_array()) typeMismatch(path, "array");
    out.clear();
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        T value{};
        read(j[i], join(path, i), value);
        out.push_back(std::move(value));
    }
}

// A JSON object being read, with its path for error messages.
class Object {
public:
    Object(const Json& j, std::string path);

    bool has(const char* key) const;
    const std::string& path() const { return path_; }

    // A required key: missing or null fails.
    template <class T>
    void required(const char* key, T& out) const {
        auto it = json_.find(key);
        if (it == json_.end()) keyNotFound(join(path_, key));
        if (it->is_null()) valueNotFound(join(path_, key));
        read(*it, join(path_, key), out);
    }
    template <class T>
    T required(const char* key) const {
        T value{};
        required(key, value);
        return value;
    }

    // An optional key: missing or null leaves `out` absent. `out` is a `std::optional` or an
    // `OptionalBox`.
    template <class O>
    requires requires(O& o) { o.reset(); }
    void optional(const char* key, O& out) const {
        out.reset();
        auto it = json_.find(key);
        if (it == json_.end() || it->is_null()) return;
        typename O::value_type value{};
        read(*it, join(path_, key), value);
        out = std::move(value);
    }

    // A key with a default: missing or null keeps `out` as it is.
    template <class T>
    void defaulted(const char* key, T& out) const {
        auto it = json_.find(key);
        if (it == json_.end() || it->is_null()) return;
        read(*it, join(path_, key), out);
    }

    const Json& operator[](const char* key) const { return json_.at(key); }

private:
    const Json& json_;
    std::string path_;
};

// Writing.
Json point(Point p);
Json vec3(const Vec3& v);

template <class T>
void put(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

}  // namespace verdany::json_coding
