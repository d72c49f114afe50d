#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace verdany {

// How a helper program is run: how long it may take before it is terminated, how much it may write on
// each of its two pipes before it is stopped, and a flag that ends it early (its owner going away).
struct HelperOptions {
    double timeoutSeconds = 150;
    size_t maxOutputBytes = size_t{16} << 20;
    std::shared_ptr<const std::atomic<bool>> cancel;
};

// What became of one run of a helper program.
struct HelperRun {
    enum class End {
        exited,      // ended by itself; `exitCode` holds its status
        notStarted,  // could not be started; `startError` says why
        signalled,   // ended through a signal: the watchdog's, or any other
        cancelled,   // ended because the cancel flag was raised
        overflowed,  // stopped after writing more than it may
    };
    End end = End::notStarted;
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string startError;
};

// Runs `program` with exactly `arguments` (no shell ever reads them) and waits for it on the calling
// thread, draining its standard output and standard error together so that a child filling either pipe
// never stalls. After `timeoutSeconds` the child is terminated (the watchdog). Blocking: never call it on
// the main thread.
HelperRun runHelper(const std::string& program, const std::vector<std::string>& arguments,
                    const HelperOptions& options = {});

}  // namespace verdany
