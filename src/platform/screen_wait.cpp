/*
 * Reports the first attached screen and waits for one to appear. A wait is a single connection to
 * Qt's screenAdded signal, and `changed` ends it before running the callback.
 */
#include "platform/screen_wait.h"

#include <QGuiApplication>
#include <QScreen>

namespace verdany {

QScreen* firstScreen() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

ScreenWait::~ScreenWait() {
    stop();
}

// Replaces a wait already running. It does not look for a screen that is already there, so callers
// check `firstScreen` before. Without a GUI application nothing is observed and `waiting` stays
// false.
void ScreenWait::start(std::function<void()> appeared) {
    stop();
    appeared_ = std::move(appeared);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // The connection's context is the application, which outlives this object, so the destructor's
    // `stop` is what keeps the lambda from using a dangling `this`.
    connection_ = QObject::connect(app, &QGuiApplication::screenAdded, app, [this](QScreen*) { changed(); });
}

void ScreenWait::stop() {
    if (connection_) QObject::disconnect(connection_);
    connection_ = {};
}

void ScreenWait::changed() {
    if (!firstScreen()) return;
    stop();
    // Moved out first: the callback may start a new wait on this object.
    std::function<void()> appeared = std::move(appeared_);
    appeared_ = nullptr;
    // Nothing of this object is touched after the call.
    if (appeared) appeared();
}

}  // namespace verdany
