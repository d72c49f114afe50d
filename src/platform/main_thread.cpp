#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/serial_queue.h"

namespace verdany {

void onMainThread(std::function<void()> job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

void onMainThreadAfter(double seconds, std::function<void()> job) {
    int ms = seconds > 0 ? static_cast<int>(std::lround(std::min(seconds * 1000, 2.0e9))) : 0;
    // The timer must be created by the thread whose loop runs it, so its set-up hops first.
    onMainThread([ms, job = std::move(job)]() mutable {
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(job));
    });
}

void drainServingMainThread(SerialQueue& queue) {
    if (!isMainThread()) {
        queue.drain();
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    queue.async([done] {
        done->store(true);
        // Wakes the main loop, which may be waiting for events.
        onMainThread([] {});
    });
    while (!done->load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace verdany
