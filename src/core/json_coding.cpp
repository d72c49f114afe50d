/*
 * Turns stored JSON into typed values and reports a failure as a `DecodingError` that carries the
 * path of the offending value. `Object` looks a key up, extends the path with `join` and hands the
 * value to the `read` overload for its type; array readers do the same for each element, so nested
 * paths grow on the way down. The scalar readers check the kind before they convert, so `out` is
 * untouched when they fail.
 */
#include "core/json_coding.h"

#include <limits>

#include "core/json_integer.h"

namespace verdany::json_coding {

void typeMismatch(const std::string& path, const char* expected) {
    throw DecodingError(
        DecodingError::Kind::typeMismatch, path,
        "tipo non valido in " + (path.empty() ? std::string("(radice)") : path) + ": atteso " + expected);
}

void keyNotFound(const std::string& path) {
    throw DecodingError(DecodingError::Kind::keyNotFound, path, "chiave mancante: " + path);
}

void valueNotFound(const std::string& path) {
    throw DecodingError(DecodingError::Kind::valueNotFound, path, "valore mancante: " + path);
}

// At the root the key stands alone, without a leading dot; below it "a" and "b" give "a.b", and
// index 3 gives "a[3]".
std::string join(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

std::string join(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

void read(const Json& j, const std::string& path, double& out) {
    if (!j.is_number()) typeMismatch(path, "numero");
    out = j.get<double>();
}

void read(const Json& j, const std::string& path, int64_t& out) {
    // An integral real within range is accepted.
    const std::optional<int64_t> value = jsonWholeNumber(j);
    if (!value) typeMismatch(path, "intero");
    out = *value;
}

// Goes through the 64-bit reader so that the range can be checked before narrowing: 127 passes,
// 128 fails instead of wrapping to -128.
void read(const Json& j, const std::string& path, int8_t& out) {
    int64_t wide = 0;
    read(j, path, wide);
    if (wide < std::numeric_limits<int8_t>::min() || wide > std::numeric_limits<int8_t>::max())
        typeMismatch(path, "intero a 8 bit");
    out = static_cast<int8_t>(wide);
}

void read(const Json& j, const std::string& path, uint64_t& out) {
    // Tested first because this branch also takes values above the last int64, which the signed
    // branch could not hold.
    if (j.is_number_unsigned()) {
        out = j.get<uint64_t>();
    } else if (j.is_number_integer() && j.get<int64_t>() >= 0) {
        out = static_cast<uint64_t>(j.get<int64_t>());
    } else {
        // Reals are refused: a generator state must come back to the last bit.
        typeMismatch(path, "intero senza segno");
    }
}

void read(const Json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) typeMismatch(path, "booleano");
    out = j.get<bool>();
}

void read(const Json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) typeMismatch(path, "stringa");
    out = j.get<std::string>();
}

namespace {

// Reads the first `count` numbers of an array; a shorter array fails at the missing element.
template <size_t N>
void readNumbers(const Json& j, const std::string& path, double (&out)[N]) {
    if (!j.is_array()) typeMismatch(path, "array");
    for (size_t i = 0; i < N; ++i) {
        // Must precede `j[i]`: indexing a const array past its end is undefined in the library.
        if (i >= j.size()) valueNotFound(join(path, i));
        read(j[i], join(path, i), out[i]);
    }
}

}  // namespace

void read(const Json& j, const std::string& path, Point& out) {
    double v[2];
    readNumbers(j, path, v);
    // Assigned only after both numbers were read, so a failure leaves `out` whole. Elements after
    // the second are ignored.
    out = Point{v[0], v[1]};
}

void read(const Json& j, const std::string& path, Vec3& out) {
    double v[3];
    readNumbers(j, path, v);
    out = Vec3{v[0], v[1], v[2]};
}

// Keeps a reference to `j`, which must outlive this object.
Object::Object(const Json& j, std::string path) : json_(j), path_(std::move(path)) {
    // Null is tested before the object check, which would otherwise report it as a wrong type.
    // `path_` is used since `path` has been moved from.
    if (j.is_null()) valueNotFound(path_);
    if (!j.is_object()) typeMismatch(path_, "oggetto");
}

bool Object::has(const char* key) const {
    auto it = json_.find(key);
    return it != json_.end() && !it->is_null();
}

Json point(Point p) {
    return Json::array({p.x, p.y});
}

Json vec3(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

}  // namespace verdany::json_coding
