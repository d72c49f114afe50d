/*
 * Turns the settings file into a JSON object and single JSON members into values and back.
 * `read()` lets `parse()` judge the file and, when that finds a problem, renames it to the name
 * `asideName()` picks. `decode()` and `encode()` mirror each other and must change together, or
 * stored values stop reading back. Nothing is kept between calls; failures come back as a text or
 * as no value.
 */
#include "platform/settings_file.h"

#include <QByteArray>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "base/atomic_file.h"
#include "base/c_format.h"
#include "base/json_depth.h"

namespace verdany {
namespace {

using Json = nlohmann::json;

// Larger than any settings file this application writes; a bigger file is not read into memory.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

// The bytes 1, 2, 3 become {"data": "AQID"}.
Json encodeData(const DefaultsData& data) {
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    return Json{{"data", bytes.toBase64().toStdString()}};
}

std::optional<DefaultsData> decodeData(const Json& j) {
    // Exactly one member, and a string: an object with a second member beside "data" is some other
    // shape and is not taken for bytes.
    if (!j.is_object() || j.size() != 1 || !j.contains("data") || !j["data"].is_string()) return std::nullopt;
    const std::string& text = j["data"].get_ref<const std::string&>();
    // By default Qt skips characters that are not base64. Aborting makes damaged text read as
    // absent instead of as wrong bytes.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return DefaultsData(result.decoded.begin(), result.decoded.end());
}

std::filesystem::path asideName(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    std::string stem = file.stem().string();
    std::string extension = file.extension().string();
    for (int n = 1;; ++n) {
        std::string name = stem + ".danneggiato";
        // The first name tried has no number; the second ends in -2.
        if (n > 1) name += cFormat("-%d", n);
        std::filesystem::path candidate = folder / (name + extension);
        std::error_code error;
        // Looks at the link itself, not at its target, so a dangling link counts as a taken name
        // and the rename does not replace it.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return candidate;
    }
}

// What is wrong with the file's text, empty when it holds a JSON object (then moved into `values`).
std::string parse(const std::filesystem::path& file, Json& values) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return error.message();
    // Judged by size before anything is loaded. The limit is 16,777,216 bytes: a file of just that
    // size passes, one byte more is refused.
    if (size > kMaxFileBytes) return "il file è di " + std::to_string(size) + " byte";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    if (in) buffer << in.rdbuf();
    const std::string text = buffer.str();
    // Nesting past the limit is refused before parsing: the tree would be kept and, at the next save,
    // printed by recursion as deep as the file nests.
    const bool shallow = jsonWithinDepth(text);
    // The last argument turns exceptions off, so bad text gives a discarded value. Text nested too
    // deep gets the same value without being parsed.
    Json parsed = shallow ? Json::parse(text, nullptr, false) : Json(Json::value_t::discarded);
    // Tested before the verdicts on the JSON: a file that did not open leaves the text empty, and
    // the fault would be put on its content.
    if (!in) return "il file non si legge";
    if (!shallow) return "JSON annidato oltre " + std::to_string(maxJSONDepth) + " livelli";
    if (parsed.is_discarded()) return "non è JSON valido";
    // A bare array or number is valid JSON but has no keys to look settings up by.
    if (!parsed.is_object()) return "non è un oggetto JSON";
    // `values` is touched on success alone, so after a problem `read()` still returns its empty
    // object.
    values = std::move(parsed);
    return "";
}

}  // namespace

SettingsFile::Read SettingsFile::read(const std::filesystem::path& file) {
    Read read;
    std::error_code error;
    // A dangling link is not taken for a missing file: it goes on to `parse()`, fails there and is
    // set aside.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return read;
    const std::string problem = parse(file, read.values);
    if (problem.empty()) return read;
    std::filesystem::path aside = asideName(file);
    // The new name is in the same folder, so the file is moved without being copied and keeps its
    // content for the user.
    std::filesystem::rename(file, aside, error);
    if (error) {
        read.keep = true;
        read.problem = "impostazioni illeggibili in " + file.string() + " (" + problem +
                       "); non le sovrascrivo: " + error.message();
    } else {
        read.problem = "impostazioni illeggibili (" + problem + "), messe da parte in " + aside.string();
    }
    return read;
}

std::string SettingsFile::write(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    // The error is not looked at here; without the folder the write below fails and gives the
    // reason.
    std::filesystem::create_directories(file.parent_path(), error);
    const std::error_code written = writeFileAtomically(file, text, {.permissions = 0600});
    return written ? "impostazioni non scritte in " + file.string() + ": " + written.message() : "";
}

std::optional<DefaultsValue> SettingsFile::decode(const Json& j) {
    switch (j.type()) {
        case Json::value_t::boolean:
            return DefaultsValue(j.get<bool>());
        case Json::value_t::number_integer:
            return DefaultsValue(j.get<int64_t>());
        // The parser gives integers without a minus sign this type, so a 5 read from the file
        // arrives here and leaves as the signed 5 that was stored.
        case Json::value_t::number_unsigned: {
            uint64_t u = j.get<uint64_t>();
            // 9223372036854775807 still fits; one more is refused, where the cast would turn it
            // negative.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return DefaultsValue(static_cast<int64_t>(u));
        }
        case Json::value_t::number_float:
            return DefaultsValue(j.get<double>());
        case Json::value_t::string:
            return DefaultsValue(j.get<std::string>());
        case Json::value_t::array: {
            std::vector<std::string> strings;
            for (const Json& element : j) {
                // One element of another kind makes the whole array unknown: ["a", 1] gives none,
                // not a list of one.
                if (!element.is_string()) return std::nullopt;
                strings.push_back(element.get<std::string>());
            }
            return DefaultsValue(std::move(strings));
        }
        case Json::value_t::object:
            if (auto data = decodeData(j)) return DefaultsValue(std::move(*data));
            return std::nullopt;
        // A null member lands here and reads as absent, though its key is in the object.
        default:
            return std::nullopt;
    }
}

std::optional<Json> SettingsFile::encode(const DefaultsValue& value) {
    // One overload for each kind of value. A kind added to `DefaultsValue` needs one here and a
    // case in `decode()`.
    struct Visitor {
        std::optional<Json> operator()(bool b) const { return Json(b); }
        std::optional<Json> operator()(int64_t i) const { return Json(i); }
        std::optional<Json> operator()(double d) const {
            // The library would print such a number as null, and the setting would be lost at the
            // next start.
            if (!std::isfinite(d)) return std::nullopt;
            return Json(d);
        }
        std::optional<Json> operator()(const std::string& s) const { return Json(s); }
        std::optional<Json> operator()(const DefaultsData& d) const { return encodeData(d); }
        std::optional<Json> operator()(const std::vector<std::string>& a) const { return Json(a); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace verdany
