#pragma once

#include <functional>

#include <QMetaObject>

class QScreen;

namespace verdany {

// The first screen of the system's list, or none while no screen is attached.
QScreen* firstScreen();

// Watches for screens while none is attached. `start` observes the system's screen changes; the first
// change after which a screen exists stops the observing and calls `appeared` once, on the main thread.
class ScreenWait {
public:
    ScreenWait() = default;
    ~ScreenWait();
    ScreenWait(const ScreenWait&) = delete;
    ScreenWait& operator=(const ScreenWait&) = delete;

    void start(std::function<void()> appeared);
    void stop();
    bool waiting() const { return static_cast<bool>(connection_); }

private:
    void changed();

    QMetaObject::Connection connection_;
    std::function<void()> appeared_;
};

}  // namespace verdany
