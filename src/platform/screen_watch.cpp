/*
 * Merges sleep, screen saver and screen layout news into two callbacks. The constructor makes the
 * subscriptions, and a D-Bus source that refuses leaves a line in `problems_` while the others are
 * still tried. Afterwards the D-Bus slots feed `screen_` and Qt's screen signals feed
 * `screensChanged_`. No current state is queried, so the handlers hear of changes alone.
 */
#include "platform/screen_watch.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QGuiApplication>
#include <QScreen>

namespace verdany {
namespace {

struct SaverService {
    const char* service;
    const char* path;
    const char* interface;
};

// The freedesktop name and GNOME's own, which GNOME Shell still sends on.
constexpr SaverService kSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

// The bus may hold no valid error even when it failed, so a fixed text stands in and the log line
// never ends up with an empty reason.
std::string busProblem(const QDBusConnection& bus) {
    const QDBusError error = bus.lastError();
    return error.isValid() ? error.message().toStdString() : std::string("non raggiungibile");
}

}  // namespace

ScreenWatch::ScreenWatch(ScreenHandler screen, std::function<void()> screensChanged)
    : screen_(std::move(screen)), screensChanged_(std::move(screensChanged)) {
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected()) {
        problems_.push_back("bus di sistema D-Bus assente (" + busProblem(system) +
                            "): sonno e risveglio non osservati");
    } else if (!system.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                               SLOT(prepareForSleep(bool)))) {
        problems_.push_back("PrepareForSleep di logind non osservato (" + busProblem(system) + ")");
    }

    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        problems_.push_back("bus di sessione D-Bus assente (" + busProblem(session) +
                            "): salvaschermo non osservato");
    } else {
        // Both names are subscribed to independently. A desktop that sends on both calls the
        // handler twice with the same value, so the handler must bear repeats.
        for (const SaverService& saver : kSavers) {
            if (!session.connect(saver.service, saver.path, saver.interface, "ActiveChanged", this,
                                 SLOT(screenSaverActive(bool))))
                problems_.push_back(std::string("ActiveChanged di ") + saver.service + " non osservato (" +
                                    busProblem(session) + ")");
        }
    }
    watchScreens();
}

ScreenWatch::~ScreenWatch() = default;

void ScreenWatch::prepareForSleep(bool start) {
    // The empty second value tells the handler that the saver's state is unchanged;
    // `screenSaverActive` does the reverse.
    if (screen_) screen_(start, std::nullopt);
}

void ScreenWatch::screenSaverActive(bool active) {
    if (screen_) screen_(std::nullopt, active);
}

void ScreenWatch::watchScreens() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui) return;
    // A single change may call this several times, for instance when a new resolution alters both
    // the geometry and the available geometry.
    auto changed = [this] {
        if (screensChanged_) screensChanged_();
    };
    // With `this` as context, the connections end when either the screen or this object is
    // destroyed.
    auto follow = [this, changed](QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, this, changed);
        QObject::connect(s, &QScreen::availableGeometryChanged, this, changed);
        QObject::connect(s, &QScreen::logicalDotsPerInchChanged, this, changed);
    };
    for (QScreen* s : QGuiApplication::screens()) follow(s);
    // `follow` is captured by value because it is a local that dies when this function returns. A
    // new screen is followed before the news goes out, so its later changes are observed too.
    QObject::connect(gui, &QGuiApplication::screenAdded, this, [follow, changed](QScreen* s) {
        follow(s);
        changed();
    });
    QObject::connect(gui, &QGuiApplication::screenRemoved, this, changed);
    QObject::connect(gui, &QGuiApplication::primaryScreenChanged, this, changed);
}

}  // namespace verdany
