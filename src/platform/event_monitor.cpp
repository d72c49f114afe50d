/*
 * Passes the chosen events of one object to a callback, through a Qt event filter installed for
 * the monitor's lifetime.
 */
#include "platform/event_monitor.h"

#include <algorithm>

namespace verdany {

EventMonitor::EventMonitor(QObject* watched, std::vector<QEvent::Type> types,
                           std::function<void(QEvent&)> heard)
    : watched_(watched), types_(std::move(types)), heard_(std::move(heard)) {
    if (watched_) watched_->installEventFilter(this);
}

EventMonitor::~EventMonitor() {
    // The QPointer turns null if the watched object was destroyed first.
    if (watched_) watched_->removeEventFilter(this);
}

bool EventMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && heard_ &&
        std::find(types_.begin(), types_.end(), event->type()) != types_.end())
        heard_(*event);
    // True would stop the event here, before its receiver.
    return false;
}

}  // namespace verdany
