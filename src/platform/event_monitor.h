#pragma once

#include <functional>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace verdany {

// Hears the events of chosen types that reach an object, before the object or any widget inside it
// handles them, and lets every one go on unchanged. Watching a window's QWindow, it hears each mouse
// event of that window once, wherever in the window it lands. Main thread.
class EventMonitor : public QObject {
public:
    EventMonitor(QObject* watched, std::vector<QEvent::Type> types, std::function<void(QEvent&)> heard);
    ~EventMonitor() override;
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> watched_;
    std::vector<QEvent::Type> types_;
    std::function<void(QEvent&)> heard_;
};

}  // namespace verdany
