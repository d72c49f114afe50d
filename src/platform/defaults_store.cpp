/*
 * Keeps the settings as one JSON object in memory and mirrors it to a file. `load` runs once, from
 * the constructor, and takes the parsed object or tries to move an unreadable file aside. Readers
 * decode a copy of one entry under `mutex_`; `set`, `remove` and `removeAll` change the object
 * first and then have `save` rewrite the whole file, still holding the mutex. A failed write
 * leaves its text in `writeProblem_`, which makes a later `set` or `remove` write again even when
 * it changes nothing. The process-wide store is guarded by a separate mutex.
 */
#include "platform/defaults_store.h"

#include <QByteArray>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "base/atomic_file.h"
#include "base/json_depth.h"
#include "platform/xdg_folders.h"

namespace verdany {
namespace {

using Json = nlohmann::json;

// Larger than any settings file this application writes; a bigger file is not read into memory.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

Json encodeData(const DefaultsData& data) {
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    return Json{{"data", bytes.toBase64().toStdString()}};
}

std::optional<DefaultsData> decodeData(const Json& j) {
    // Only an object with the single key "data" counts as bytes: {"data": "AQI="} gives the bytes
    // 1 and 2, while one more key makes the entry read as absent.
    if (!j.is_object() || j.size() != 1 || !j.contains("data") || !j["data"].is_string()) return std::nullopt;
    const std::string& text = j["data"].get_ref<const std::string&>();
    // Without the abort option Qt skips characters that are not base64, and damaged text would
    // decode to wrong bytes instead of being refused.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return DefaultsData(result.decoded.begin(), result.decoded.end());
}

std::optional<DefaultsValue> decodeValue(const Json& j) {
    switch (j.type()) {
        case Json::value_t::boolean:
            return DefaultsValue(j.get<bool>());
        case Json::value_t::number_integer:
            return DefaultsValue(j.get<int64_t>());
        // The parser gives this type to integers without a minus sign, so an ordinary 5 read from
        // the file arrives here. Values above the int64_t maximum, from 9223372036854775808 on,
        // read as absent rather than wrapping to a negative number.
        case Json::value_t::number_unsigned: {
            uint64_t u = j.get<uint64_t>();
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
                // One element that is not a string makes the whole array read as absent; no
                // shortened list is returned.
                if (!element.is_string()) return std::nullopt;
                strings.push_back(element.get<std::string>());
            }
            return DefaultsValue(std::move(strings));
        }
        case Json::value_t::object:
            if (auto data = decodeData(j)) return DefaultsValue(std::move(*data));
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<Json> encodeValue(const DefaultsValue& value) {
    struct Visitor {
        std::optional<Json> operator()(bool b) const { return Json(b); }
        std::optional<Json> operator()(int64_t i) const { return Json(i); }
        std::optional<Json> operator()(double d) const {
            // JSON has no form for NaN or infinity, and the library would print them as null,
            // which `decodeValue` reads as absent.
            if (!std::isfinite(d)) return std::nullopt;
            return Json(d);
        }
        std::optional<Json> operator()(const std::string& s) const { return Json(s); }
        std::optional<Json> operator()(const DefaultsData& d) const { return encodeData(d); }
        std::optional<Json> operator()(const std::vector<std::string>& a) const { return Json(a); }
    };
    return std::visit(Visitor{}, value);
}

// The first free name "impostazioni.danneggiato.json", "impostazioni.danneggiato-2.json", ...
std::filesystem::path asideName(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    std::string stem = file.stem().string();
    std::string extension = file.extension().string();
    for (int n = 1;; ++n) {
        std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
        std::filesystem::path candidate = folder / (stem + ".danneggiato" + suffix + extension);
        std::error_code error;
        // `symlink_status` does not follow links, so a dangling link counts as a taken name; the
        // rename in `load` would otherwise replace it.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return candidate;
    }
}

std::mutex standardMutex;
// Never destroyed at exit: a queue still running then may read a setting.
DefaultsStore* standardStore = nullptr;

}  // namespace

DefaultsStore::DefaultsStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

DefaultsStore& DefaultsStore::standard() {
    std::lock_guard lock(standardMutex);
    if (!standardStore) standardStore = new DefaultsStore(standardFile());
    return *standardStore;
}

void DefaultsStore::useStandard(const std::filesystem::path& file) {
    std::lock_guard lock(standardMutex);
    // References handed out earlier by `standard` dangle from here on, hence the rule to call this
    // before anything uses the store.
    delete standardStore;
    standardStore = new DefaultsStore(file);
}

std::filesystem::path DefaultsStore::standardFile() {
    return XdgFolders::configHome() / "Verdany" / "impostazioni.json";
}

void DefaultsStore::load() {
    std::error_code error;
    // A missing file leaves the empty object and no problem text. A dangling link does count as
    // present: `file_size` then fails on it and the link itself is moved aside.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, error))) return;

    std::string problem;
    uintmax_t size = std::filesystem::file_size(file_, error);
    if (error) {
        problem = error.message();
    } else if (size > kMaxFileBytes) {
        problem = "il file è di " + std::to_string(size) + " byte";
    } else {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream buffer;
        if (in) buffer << in.rdbuf();
        const std::string text = buffer.str();
        // Nesting past the limit is refused before parsing: the tree would be kept and, at the next
        // save, printed by recursion as deep as the file nests.
        const bool shallow = jsonWithinDepth(text);
        // With exceptions off, invalid text gives a discarded value instead of throwing, the same
        // value used here for text nested too deeply. The checks below therefore run from the most
        // specific cause to the least: a file that cannot be opened also yields empty, invalid
        // text, but is reported as unreadable.
        Json parsed = shallow ? Json::parse(text, nullptr, false) : Json(Json::value_t::discarded);
        if (!in) {
            problem = "il file non si legge";
        } else if (!shallow) {
            problem = "JSON annidato oltre " + std::to_string(maxJSONDepth) + " livelli";
        } else if (parsed.is_discarded()) {
            problem = "non è JSON valido";
        } else if (!parsed.is_object()) {
            problem = "non è un oggetto JSON";
        } else {
            values_ = std::move(parsed);
            return;
        }
    }
    // What cannot be read is kept under another name; if even that fails, the file is never
    // written over, so nothing the user had is lost.
    std::filesystem::path aside = asideName(file_);
    // After a successful rename `values_` is still the empty object and the old name is free, so
    // the next `save` starts a new file there.
    std::filesystem::rename(file_, aside, error);
    if (error) {
        keepFile_ = true;
        loadProblem_ = "impostazioni illeggibili in " + file_.string() + " (" + problem +
                       "); non le sovrascrivo: " + error.message();
    } else {
        loadProblem_ = "impostazioni illeggibili (" + problem + "), messe da parte in " + aside.string();
    }
}

std::string DefaultsStore::loadProblem() const {
    std::lock_guard lock(mutex_);
    return loadProblem_;
}

std::string DefaultsStore::writeProblem() const {
    std::lock_guard lock(mutex_);
    return writeProblem_;
}

// The entry is decoded into a value of its own while the lock is held, so the caller's result does
// not change with later writes.
std::optional<DefaultsValue> DefaultsStore::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return decodeValue(*it);
}

std::optional<std::string> DefaultsStore::string(const std::string& key) const {
    auto value = object(key);
    if (!value) return std::nullopt;
    // `value` is this call's own copy, so the string can be moved out of it without touching the
    // store. A setting of another kind reads as absent, with no conversion.
    if (auto* s = std::get_if<std::string>(&*value)) return std::move(*s);
    return std::nullopt;
}

std::optional<DefaultsData> DefaultsStore::data(const std::string& key) const {
    auto value = object(key);
    if (!value) return std::nullopt;
    if (auto* d = std::get_if<DefaultsData>(&*value)) return std::move(*d);
    return std::nullopt;
}

bool DefaultsStore::set(const std::string& key, const DefaultsValue& value) {
    std::optional<Json> encoded = encodeValue(value);
    // Refused before the lock and before any change, so the key keeps its old value.
    if (!encoded) return false;
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // The types are compared too because the library holds 1 and 1.0 equal; without that,
    // replacing an integer by the same real would be skipped and the old kind would stay on disk.
    // A pending write problem rules out the shortcut, so setting the same value again retries the
    // write.
    if (it != values_.end() && *it == *encoded && it->type() == encoded->type() && writeProblem_.empty()) {
        return true;
    }
    values_[key] = std::move(*encoded);
    return save();
}

bool DefaultsStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing an absent key touches the file only when an earlier write failed and the disk may
    // lag behind memory.
    if (values_.erase(key) == 0 && writeProblem_.empty()) return true;
    return save();
}

bool DefaultsStore::removeAll() {
    std::lock_guard lock(mutex_);
    values_ = Json::object();
    return save();
}

bool DefaultsStore::save() {
    // Set when the damaged file could not be moved aside. Changes then live in memory only, and
    // each attempt to write reports failure.
    if (keepFile_) {
        writeProblem_ = "le impostazioni in " + file_.string() + " non si leggono: non le sovrascrivo";
        return false;
    }
    std::error_code error;
    // The error is not examined here: if the folder is still missing, the write below fails and
    // supplies the message.
    std::filesystem::create_directories(file_.parent_path(), error);
    // The whole object is printed, including entries `decodeValue` cannot read, which is how they
    // survive a rewrite. Mode 0600 lets only the owner read or write the file.
    const std::error_code written = writeFileAtomically(file_, values_.dump(2) + "\n", {.permissions = 0600});
    writeProblem_ = written ? "impostazioni non scritte in " + file_.string() + ": " + written.message() : "";
    return writeProblem_.empty();
}

}  // namespace verdany
