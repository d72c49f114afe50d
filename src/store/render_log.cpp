#include "store/render_log.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace verdany::render_log {

namespace {

std::mutex& handlerLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const Handler>& currentHandler() {
    static std::shared_ptr<const Handler> handler;
    return handler;
}

}  // namespace

void setLogHandler(Handler handler) {
    auto next = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
    std::lock_guard guard(handlerLock());
    currentHandler() = std::move(next);
}

void log(const std::string& text) {
    std::shared_ptr<const Handler> handler;
    {
        std::lock_guard guard(handlerLock());
        handler = currentHandler();
    }
    // The handler runs outside the lock so that it may log or swap handlers itself.
    if (handler) {
        (*handler)(text);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    // One write per line keeps lines from several threads whole.
    const std::string line = std::string(stamp) + " " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace verdany::render_log
