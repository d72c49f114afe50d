/*
 * Collects in one pass what the running process can tell about itself and its machine. Parts that
 * depend on Qt are guarded by the application object, so a call made without one still returns the
 * other facts.
 */
#include "diagnostics/support_facts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/login_item.h"
#include "platform/system_info.h"
#include "platform/xdg_folders.h"

namespace verdany {

SupportFacts SupportFacts::ofThisMachine() {
    SupportFacts facts;
    facts.system = systemVersionText();
    facts.machine = machineModelName();
    // The cast yields null for a missing application and for a plain QCoreApplication alike; the
    // screen list then stays empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QSize size = screen->geometry().size();
            facts.screens.push_back(
                {double(size.width()), double(size.height()), screen->devicePixelRatio()});
        }
    }
    // The program's path, and with it the login entry that starts it, is known to the application object.
    if (QCoreApplication::instance()) {
        facts.program = QCoreApplication::applicationFilePath().toStdString();
        facts.loginItem = LoginItem::on();
    }
    facts.home = XdgFolders::home().string();
    facts.date = std::chrono::system_clock::now();
    return facts;
}

}  // namespace verdany
