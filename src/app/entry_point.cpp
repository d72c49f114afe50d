#include "app/entry_point.h"

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include "app/app_delegate.h"
#include "app/app_globals.h"
#include "app/app_prefs.h"
#include "app/application_log.h"
#include "app/gift_link.h"
#include "app/texture_folder.h"
#include "base/log.h"
#include "platform/display_session.h"
#include "platform/localization.h"
#include "platform/quit_signals.h"
#include "platform/relaunch.h"
#include "platform/resource_folder.h"
#include "platform/settings.h"
#include "platform/shader_cache.h"
#include "platform/xdg_folders.h"

namespace verdany {
namespace {

// The language order the settings chose, else the desktop's.
std::vector<std::string> preferredLanguages(const Settings& settings) {
    std::vector<std::string> languages = settings.get(AppPrefs::languagesSetting);
    if (!languages.empty()) return languages;
    for (const QString& name : QLocale::system().uiLanguages()) languages.push_back(name.toStdString());
    return languages;
}

}  // namespace

int runApplication(int argc, char** argv) {
    setLogSink(writeApplicationLog);
    setProcessValues();
    // Before the first OpenGL context, which Qt may make as soon as the application object exists.
    keepShaderCacheIn(XdgFolders::cacheHome() / appFolder);
    if (!textureDir.empty()) useTextureFolder(textureDir);
    // Qt reads its platform from the arguments, which, unlike the environment, the programs this one
    // opens do not inherit.
    const DisplaySession session = displaySessionFromEnvironment();
    std::vector<char*> qtArguments(argv, argv + argc);
    std::string platformOption = "-platform";
    std::string platform = platformToAsk(session);
    if (!platform.empty())
        qtArguments.insert(qtArguments.begin() + 1, {platformOption.data(), platform.data()});
    int qtArgumentCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication application(qtArgumentCount, qtArguments.data());
    // Menus, docks and Wayland compositors match the windows with the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("verdany"));
    // Qt takes the user's locale for all of C; numbers in log lines and files stay in the C form.
    std::setlocale(LC_NUMERIC, "C");
    application.setApplicationName(QString::fromStdString(appFolder));
    application.setApplicationVersion(QString::fromStdString(appVersion));
    // An accessory: closing its last window (an alert, a panel) does not end it.
    application.setQuitOnLastWindowClosed(false);

    // Made before and gone after everything that reads a setting; its destructor writes what waits.
    Settings settings(XdgFolders::configHome() / appFolder / "impostazioni.json");
    std::string problem = settings.loadProblem();
    if (!problem.empty()) log(problem);
    std::string language = Localization::chooseLanguage(preferredLanguages(settings));
    std::string tableProblem;
    Localization::setCurrent(
        Localization::load(resourceFolder().path / "localization", language, &tableProblem));
    if (!tableProblem.empty()) log(tableProblem);

    std::optional<Relaunch> relaunch;
    int status = 0;
    {
        AppDelegate appDelegate(settings);
        appDelegate.setSessionNotes(sessionNotes(session, QGuiApplication::platformName().toStdString()));
        // Qt has taken its own options out of the arguments; a link clicked in another program arrives
        // here.
        std::vector<std::string> arguments;
        for (const QString& argument : application.arguments().mid(1))
            arguments.push_back(argument.toStdString());
        appDelegate.setLaunchLinks(linksInArguments(arguments));
        // A quit that hangs (a stuck read, a queue that never drains) still ends the process.
        installQuitSignals(
            [](int signal) {
                log(std::string("ricevuto ") + signalName(signal) + ": chiudo Verdany");
                QCoreApplication::quit();
            },
            QuitDeadlines{});
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &appDelegate,
                         [&appDelegate] { appDelegate.applicationWillTerminate(); });
        QTimer::singleShot(0, &appDelegate, [&appDelegate] { appDelegate.applicationDidFinishLaunching(); });

        status = application.exec();
        relaunch = appDelegate.relaunchWanted();
    }
    // The new copy starts only now that this one has let go of the store's lock and written its
    // settings, so it neither hands its start over to this one nor reads the language before it is on
    // disk.
    if (relaunch) {
        settings.flush();
        relaunch->start();
    }
    return status;
}

}  // namespace verdany
