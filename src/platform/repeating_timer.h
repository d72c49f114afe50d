#pragma once

#include <functional>

#include <Qt>

class QObject;
class QTimer;

namespace verdany {

// The Qt timer kind whose slack stays within `tolerance` seconds of a timer of `interval` seconds:
// coarse timers move by up to 5 % of their interval, very coarse ones by up to a second.
Qt::TimerType timerTypeFor(double interval, double tolerance);

// A repeating timer on the calling thread's event loop that runs `body` every `interval` seconds,
// allowed to drift by `tolerance` so the system can batch wake-ups. It belongs to `owner` and stops
// with it; the returned timer is already running.
QTimer* startRepeatingTimer(QObject* owner, double interval, double tolerance, std::function<void()> body);

}  // namespace verdany
