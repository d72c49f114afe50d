#include "base/log.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace verdany {
namespace {

std::mutex& sinkLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const LogSink>& currentSink() {
    static std::shared_ptr<const LogSink> sink;
    return sink;
}

}  // namespace

void setLogSink(LogSink sink) {
    auto next = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    std::lock_guard guard(sinkLock());
    currentSink() = std::move(next);
}

void log(const std::string& message) {
    std::shared_ptr<const LogSink> sink;
    {
        std::lock_guard guard(sinkLock());
        sink = currentSink();
    }
    // The sink runs outside the lock so that it may log or swap sinks itself.
    if (sink) {
        (*sink)(message);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    // One write per line keeps lines from several threads whole.
    const std::string line = std::string(stamp) + " " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace verdany
