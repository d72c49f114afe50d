#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace verdany {

// Whether the plants' files can be written: the writers of history records, plant states and the index
// report here, on the main thread, what failed and what was written again. The store goes on being
// written as well as it can, so a failure is kept only until the same file is written again. Main
// thread.
class SaveFailures {
public:
    struct Failure {
        std::string file;  // what failed, such as "abcdefghjk/storia" or "indice.json"
        std::error_code error;
    };

    // `file` could not be written. The first failure while nothing else fails opens a time of trouble
    // and is announced; the others are only kept.
    void failed(const std::string& file, std::error_code error);
    // `file` was written; when it was the last that failed, the trouble is over and announced.
    void written(const std::string& file);
    // Forgets the failing files for which `gone` holds, as those of a plant deleted or set aside while
    // its writes failed, which no later write would clear.
    void forget(const std::function<bool(const std::string& file)>& gone);

    bool failing() const { return !failing_.empty(); }
    // The failure that opened the time of trouble now running; none while everything is written.
    const std::optional<Failure>& first() const { return first_; }
    // How many files fail now.
    int64_t count() const { return static_cast<int64_t>(failing_.size()); }

    // When the trouble starts and when it ends.
    std::function<void()> onChanged;
    // When a file that failed was written again while others still fail: there may be room again, so
    // what waits for its next turn to be written may try at once.
    std::function<void()> onWrittenAgain;

private:
    std::set<std::string> failing_;
    std::optional<Failure> first_;
};

// The Italian sentence that tells the user why the plants cannot be saved, by the error of the write:
// a full disk, a read-only folder, a folder that may not be written, or the system's own words.
std::string saveProblemText(std::error_code error);

}  // namespace verdany
