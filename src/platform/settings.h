#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/serial_queue.h"
#include "platform/setting.h"

namespace verdany {

// The user's settings, made once by the application over its settings file and handed to every room
// that reads or changes one. Values are read and written through the `Setting<T>` their owner declares;
// each change is announced to those listening to its key, so a room that shows a setting hears it
// change whoever changed it. Changes are kept in memory at once and written to the file on a queue of
// the settings' own, several changes in one write; `flush` (at quit, and in the destructor) writes
// what is still waiting before it returns. Reads and writes are safe from any thread; announcements
// run on the thread that wrote.
class Settings {
public:
    // Listens until it is stopped or destroyed; it must not outlive the settings.
    class Listening {
    public:
        Listening() = default;
        Listening(Listening&& other) noexcept;
        Listening& operator=(Listening&& other) noexcept;
        ~Listening();
        // Hears nothing more, from now on.
        void stop();

    private:
        friend class Settings;
        Listening(Settings* settings, uint64_t id) : settings_(settings), id_(id) {}
        Settings* settings_ = nullptr;
        uint64_t id_ = 0;
    };

    // Reads `file`: a missing file is no settings at all, a damaged one is set aside beside it and the
    // settings start empty (`loadProblem` says so).
    explicit Settings(std::filesystem::path file);
    // Writes what is waiting.
    ~Settings();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // What went wrong when the file was read at construction; empty when nothing did.
    std::string loadProblem() const;
    // The text of the last failed write, empty after a successful one.
    std::string writeProblem() const;

    template <class T>
    T get(const Setting<T>& setting) const {
        const std::optional<DefaultsValue> stored = object(setting.key);
        return setting.from(stored ? &*stored : nullptr);
    }
    // Stores `value` under the setting's key and announces it when it differs from what was stored.
    // False when it cannot be stored (a real that is not finite): the key keeps what it held.
    template <class T>
    bool set(const Setting<T>& setting, std::type_identity_t<T> value) {
        return setObject(setting.key, DefaultsValue(std::move(value)));
    }
    // The key absent again, so that it reads as its default.
    template <class T>
    void remove(const Setting<T>& setting) {
        removeObject(setting.key);
    }

    // Hears every change of a key of `keys`, with the key that changed.
    [[nodiscard]] Listening listen(std::vector<std::string> keys,
                                   std::function<void(const std::string& key)> heard);
    // Hears every change of `setting`, with its new value.
    template <class T>
    [[nodiscard]] Listening listen(const Setting<T>& setting,
                                   std::type_identity_t<std::function<void(T value)>> heard) {
        return listen({setting.key},
                      [this, setting, heard = std::move(heard)](const std::string&) { heard(get(setting)); });
    }

    // The value stored under `key` as it is, whatever setting reads it; none when absent or of a shape
    // the settings do not know. For the support export and for tests that store values of other kinds.
    std::optional<DefaultsValue> object(const std::string& key) const;
    // Stores any value under `key`, as `set` does.
    bool setObject(const std::string& key, const DefaultsValue& value);
    void removeObject(const std::string& key);
    // Forgets every setting, as erasing all of the application's data does; each key that held a value
    // is announced.
    void removeAll();

    // Writes what is waiting and returns once it is on disk, or has failed (`writeProblem`).
    void flush();

private:
    struct Listener {
        std::vector<std::string> keys;
        std::function<void(const std::string&)> heard;
        std::atomic<bool> active = true;
    };

    // With `mutex_` held: a write queued unless one is waiting already.
    void changed();
    // Runs on `writer_`.
    void writeOut();
    // Calls the listeners of `keys`, with `mutex_` not held.
    void announce(const std::vector<std::string>& keys);
    void unlisten(uint64_t id);

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::unique_ptr<nlohmann::json> values_;
    bool keepFile_ = false;
    std::string loadProblem_;
    std::string writeProblem_;
    // Changes made, and the count the file holds; a write is waiting on the queue while `queued_`.
    uint64_t changes_ = 0;
    uint64_t written_ = 0;
    bool queued_ = false;
    uint64_t nextListener_ = 1;
    std::map<uint64_t, std::shared_ptr<Listener>> listeners_;
    // Last, so that it is gone, and has run what it held, before the rest.
    SerialQueue writer_{"verdany.impostazioni"};
};

}  // namespace verdany
