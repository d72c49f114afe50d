#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace verdany {

using DefaultsData = std::vector<uint8_t>;

// One stored setting. The kinds stay apart on disk: an integer never reads back as a real, nor a
// real with an integral value as an integer, nor a number as a bool.
using DefaultsValue =
    std::variant<bool, int64_t, double, std::string, DefaultsData, std::vector<std::string>>;

// The user's settings: one JSON object in a file, read once, rewritten atomically after every change.
// Safe to use from several threads. Data are kept as {"data": base64}; a value of a shape this store
// does not know reads as absent and is kept as it is.
class DefaultsStore {
public:
    // Reads `file`; a missing file is an empty store, a damaged one is set aside beside it.
    explicit DefaultsStore(std::filesystem::path file);

    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    // The process's store, opened on first use at `standardFile()` unless `useStandard` chose another.
    static DefaultsStore& standard();
    // Opens the process's store on `file`; call before anything reads `standard()`.
    static void useStandard(const std::filesystem::path& file);
    // $XDG_CONFIG_HOME/Verdany/impostazioni.json.
    static std::filesystem::path standardFile();

    const std::filesystem::path& file() const { return file_; }

    // What went wrong when the file was read at construction; empty when nothing did.
    std::string loadProblem() const;

    std::optional<DefaultsValue> object(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<DefaultsData> data(const std::string& key) const;

    // Stores `value` under `key` and rewrites the file. A non-finite real cannot be stored and leaves
    // the key as it was. Returns false when the value was refused or the file could not be written
    // (the value is then kept until the process ends).
    bool set(const std::string& key, const DefaultsValue& value);
    bool remove(const std::string& key);
    // Forgets every setting, as removing the application's whole settings domain does.
    bool removeAll();

    // The text of the last failed write, empty after a successful one.
    std::string writeProblem() const;

private:
    void load();
    bool save();  // with mutex_ held

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    bool keepFile_ = false;
    std::string loadProblem_;
    std::string writeProblem_;
};

}  // namespace verdany
