/*
 * Runs a callback periodically on Qt's event loop, with the timer kind picked from the drift the
 * caller can bear.
 */
#include "platform/repeating_timer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace verdany {

Qt::TimerType timerTypeFor(double interval, double tolerance) {
    // For 60 s, a tolerance of 4 s gives coarse, 2 s very coarse and 0.5 s precise.
    if (tolerance >= interval * 0.05) return Qt::CoarseTimer;
    if (tolerance >= 1.0) return Qt::VeryCoarseTimer;
    return Qt::PreciseTimer;
}

QTimer* startRepeatingTimer(QObject* owner, double interval, double tolerance, std::function<void()> body) {
    auto* timer = new QTimer(owner);
    timer->setTimerType(timerTypeFor(interval, tolerance));
    // Held to at least 1 ms, because an interval of 0 fires on each pass of the event loop; the
    // upper bound fits an int.
    timer->setInterval(static_cast<int>(std::clamp(std::lround(interval * 1000), 1L, 2'000'000'000L)));
    QObject::connect(timer, &QTimer::timeout, timer, std::move(body));
    timer->start();
    return timer;
}

}  // namespace verdany
