#pragma once

#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>

namespace verdany::test {

// The test program's one application object, made on first use on the offscreen platform.
inline QApplication& qtApp() {
    static QApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "verdany-tests";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        made->setQuitOnLastWindowClosed(false);
        return made;
    }();
    return *application;
}

// Runs the event loop until `done` holds or `seconds` have passed; returns whether it holds. The wait is
// long because sanitized builds on a machine busy with other builds can take many seconds to install a
// few scenes; a condition that never holds fails all the same.
template <class Predicate>
bool processEventsUntil(Predicate done, double seconds = 60) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace verdany::test
