/*
 * Keeps the settings as one JSON object in memory and lets the file follow behind it. A change is
 * made under `mutex_`, counted by `changed()`, and announced by `announce()` once the lock is
 * released. `changed()` puts `writeOut()` on the serial queue, which takes the text under the lock
 * and writes it without. The counters `changes_` and `written_` tell whether the file is behind.
 */
#include "platform/settings.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "platform/settings_file.h"

namespace verdany {

using Json = nlohmann::json;

// The handle moved from is left with a null `settings_`, so its destructor does not unregister the
// listener that now belongs to this one.
Settings::Listening::Listening(Listening&& other) noexcept
    : settings_(std::exchange(other.settings_, nullptr)), id_(other.id_) {}

Settings::Listening& Settings::Listening::operator=(Listening&& other) noexcept {
    if (this != &other) {
        // The listener held so far is unregistered first; once its id is overwritten nothing could
        // stop it.
        stop();
        settings_ = std::exchange(other.settings_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

Settings::Listening::~Listening() {
    stop();
}

void Settings::Listening::stop() {
    if (settings_) settings_->unlisten(id_);
    // A second `stop()`, or the destructor after a `stop()`, then does nothing.
    settings_ = nullptr;
}

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
    SettingsFile::Read read = SettingsFile::read(file_);
    values_ = std::make_unique<Json>(std::move(read.values));
    keepFile_ = read.keep;
    loadProblem_ = std::move(read.problem);
}

Settings::~Settings() {
    flush();
}

std::string Settings::loadProblem() const {
    std::lock_guard lock(mutex_);
    return loadProblem_;
}

std::string Settings::writeProblem() const {
    std::lock_guard lock(mutex_);
    return writeProblem_;
}

std::optional<DefaultsValue> Settings::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_->find(key);
    if (it == values_->end()) return std::nullopt;
    // A stored value of an unknown shape gives none too, so the caller sees the same as for an
    // absent key.
    return SettingsFile::decode(*it);
}

bool Settings::setObject(const std::string& key, const DefaultsValue& value) {
    // Encoding comes before the lock and before any change, so a refused value leaves the key, the
    // counters and the listeners untouched.
    std::optional<Json> encoded = SettingsFile::encode(value);
    if (!encoded) return false;
    {
        std::lock_guard lock(mutex_);
        auto it = values_->find(key);
        // JSON compares numbers by value; an integer and a real of one value are still two kinds.
        if (it != values_->end() && *it == *encoded && it->type() == encoded->type()) return true;
        (*values_)[key] = std::move(*encoded);
        changed();
    }
    // Announced with the lock released: the mutex is not recursive, and a listener that reads its
    // setting takes it again.
    announce({key});
    return true;
}

void Settings::removeObject(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        if (values_->erase(key) == 0) return;
        changed();
    }
    announce({key});
}

void Settings::removeAll() {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(mutex_);
        // The keys are gathered before the object is replaced, since afterwards there are none
        // left to announce.
        for (auto it = values_->begin(); it != values_->end(); ++it) keys.push_back(it.key());
        *values_ = Json::object();
        changed();
    }
    announce(keys);
}

void Settings::changed() {
    ++changes_;
    // The change still holds in memory and is announced, but no write is queued for it.
    if (keepFile_) {
        writeProblem_ = "le impostazioni in " + file_.string() + " non si leggono: non le sovrascrivo";
        return;
    }
    // A write that has not begun will take this change along. Three changes before the queue runs
    // make one write, after which `written_` is 3.
    if (queued_) return;
    queued_ = true;
    writer_.async([this] { writeOut(); });
}

void Settings::writeOut() {
    std::string text;
    uint64_t changes = 0;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock that takes the text, so a change made from here on queues a
        // write of its own.
        queued_ = false;
        if (keepFile_ || written_ == changes_) return;
        text = values_->dump(2) + "\n";
        // The count belongs to the text just taken. If it is 5 and a sixth change comes during the
        // write, `written_` becomes 5 and the next run still writes. After a failure it stays
        // behind, so the next change or flush tries again.
        changes = changes_;
    }
    std::string problem = SettingsFile::write(file_, text);
    std::lock_guard lock(mutex_);
    if (problem.empty()) written_ = changes;
    writeProblem_ = std::move(problem);
}

void Settings::flush() {
    // Run on the queue rather than called here, so that two writes of the file never overlap.
    writer_.sync([this] { writeOut(); });
}

Settings::Listening Settings::listen(std::vector<std::string> keys,
                                     std::function<void(const std::string& key)> heard) {
    auto listener = std::make_shared<Listener>();
    listener->keys = std::move(keys);
    listener->heard = std::move(heard);
    std::lock_guard lock(mutex_);
    // Ids are not used twice, so an old handle cannot unregister a newer listener.
    const uint64_t id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return Listening(this, id);
}

void Settings::unlisten(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    // `announce()` may already hold this listener in its own list, where erasing it from the map
    // has no effect; the flag is what stops it there.
    it->second->active = false;
    listeners_.erase(it);
}

void Settings::announce(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        // Gathered under the lock and called without it, so a listener may read, change, listen or
        // stop. The shared pointers keep a listener alive if it is unregistered meanwhile.
        std::vector<std::shared_ptr<Listener>> hearing;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, listener] : listeners_) {
                for (const std::string& k : listener->keys) {
                    if (k == key) {
                        hearing.push_back(listener);
                        // A listener that names the same key twice is called once.
                        break;
                    }
                }
            }
        }
        // A listener stopped by one heard before it hears nothing more.
        for (const auto& listener : hearing) {
            if (listener->active) listener->heard(key);
        }
    }
}

}  // namespace verdany
