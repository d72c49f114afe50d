/*
 * Takes the application delegate through start, second start, relaunch and quit, and judges it by
 * what it logs, stores and leaves on the disk. `makeDelegate` replaces the outward effects, so a
 * termination is only a count and the test goes on after it. The fixture supplies the data folder
 * and the settings file, and `printed` catches the log as text. Where a second copy is needed,
 * both delegates live in this one process over the same store. A delegate that was only
 * constructed has no plants loaded, so the tests of a running one call
 * `applicationDidFinishLaunching` first.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "app/app_delegate.h"
#include "app/app_delegate_access.h"
#include "app/app_globals.h"
#include "app/application_log.h"
#include "app/log_file.h"
#include "base/log.h"
#include "desktop/history_queue.h"
#include "desktop/prefs.h"
#include "panels/app_panel_window.h"
#include "platform/settings.h"
#include "platform/system_info.h"
#include "platform/tray_icon.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// A delegate whose alerts, termination and OpenGL check are recorded instead of shown or made.
struct Recorded {
    // Message first, informative text second, in the order the alerts were asked for.
    std::vector<std::pair<std::string, std::string>> alerts;
    int terminations = 0;
};

// What a test may vary in its delegate. The tests fill it with designated initialisers, which must
// follow the order of these fields.
struct Made {
    bool gpu = true;
    // How a start reaches the running copy; none takes the delegate's own.
    std::function<std::string(const std::filesystem::path&, const StartRequest&)> forwardStart;
    std::vector<std::string> launchLinks;
};

// Starts from the standard effects and replaces some of them. The replacements hold `recorded` by
// reference, so a test declares it before the delegate, which is then destroyed first.
std::unique_ptr<AppDelegate> makeDelegate(Settings& settings, Recorded& recorded, Made made = {}) {
    AppDelegate::Effects effects = AppDelegate::Effects::standard();
    effects.showAlert = [&recorded](const std::string& message, const std::string& informative) {
        recorded.alerts.emplace_back(message, informative);
    };
    effects.terminate = [&recorded] { ++recorded.terminations; };
    // The flag is copied into the closure, because `made` is a parameter and is gone when the
    // delegate calls this at launch.
    effects.probeGpu = [gpu = made.gpu] {
        GpuProbe probe;
        probe.available = gpu;
        if (!gpu) probe.problem = "nessun display EGL";
        return probe;
    };
    if (made.forwardStart) effects.forwardStart = made.forwardStart;
    auto delegate = std::make_unique<AppDelegate>(settings, std::move(effects));
    // The links are handed over before the launch, which is when the tests expect them to be
    // opened or passed on.
    delegate->setLaunchLinks(std::move(made.launchLinks));
    return delegate;
}

// A short way to the delegate's own parts, such as `time`, `windows` and `statusMenu`, which the
// tests both read and drive.
AppDelegateAccess owned(AppDelegate& delegate) {
    return AppDelegateAccess(delegate);
}

// Each test has a store folder and settings of its own.
class AppDelegateTest : public ::testing::Test {
protected:
    // The data folder must be in the environment before a delegate is made, since its store folder
    // is derived from it. The variable outlives a test, and the next `SetUp` overwrites it, also
    // after a test that pointed it elsewhere.
    void SetUp() override {
        verdany::test::qtApp();
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        // The entry point routes the one log to the application's sink before the delegate exists.
        setLogSink(writeApplicationLog);
    }

    // Runs `body` and returns what it printed.
    template <class Body>
    std::string printed(Body body) {
        ::testing::internal::CaptureStdout();
        // GoogleTest allows one capture of the standard output at a time, so calls to `printed`
        // must not be nested.
        body();
        return ::testing::internal::GetCapturedStdout();
    }

    std::filesystem::path storeDir() const { return dir_ / "data" / appFolder; }

    // Declared before `settings`, whose path is built from it: members are made in this order and
    // destroyed in the reverse one.
    verdany::test::TempDir dir_;
    Settings settings{dir_ / "impostazioni.json"};
};

// The settings are written before the delegate is made and there is no launch, so everything
// checked here is the work of the constructor alone, the store folder included.
TEST_F(AppDelegateTest, InitReadsTheDrawingSettingsAndMakesTheStoreFolder) {
    settings.setObject("speed", int64_t{5});
    settings.setObject("lastRunning", std::string("4"));
    settings.setObject("retina", false);
    settings.setObject("maxFps", int64_t{2});
    settings.setObject("slowSteps", std::string("24"));
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    EXPECT_EQ(owned(*delegate).time.speedIndex(), 5);
    EXPECT_EQ(owned(*delegate).time.lastRunning(), 6) << "a text is no index: the default";
    EXPECT_FALSE(owned(*delegate).windows.options().sharp);
    // Stored as the integer 2 and read back as a floating-point number.
    EXPECT_EQ(owned(*delegate).windows.options().maxFps, 2.0);
    // The setting holds the text "24", which is not taken as 24: the option reads 12.
    EXPECT_EQ(owned(*delegate).windows.options().slowPerCycle, 12.0);
    EXPECT_EQ(owned(*delegate).store.dir, storeDir());
    EXPECT_TRUE(std::filesystem::is_directory(storeDir()));
    EXPECT_FALSE(delegate->plantsLoaded());
}

// A launch on an empty store, followed from the log to the lock file, the screen and the timers.
TEST_F(AppDelegateTest, ALaunchLogsTheStartLineTakesTheLockAndStartsItsTimers) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    std::string out = printed([&] { delegate->applicationDidFinishLaunching(); });

    // The sought texts begin with the space that stands before a message in its log line, which
    // ties the match to the start of a word; a closing "\n", where there is one, ties it to the
    // end of the line.
    EXPECT_NE(out.find(" Verdany " + appVersion + ", " + systemVersionText() + ", "), std::string::npos)
        << out;
    // With no plants the list in the brackets is empty. The match stops before the memory figure,
    // which differs from run to run.
    EXPECT_NE(out.find(" 0 piante caricate (); memoria "), std::string::npos) << out;
    EXPECT_TRUE(recorded.alerts.empty());
    EXPECT_EQ(recorded.terminations, 0);
    EXPECT_TRUE(delegate->plantsLoaded());
    // This file in the store folder is the lock that keeps a second copy away from the plants.
    EXPECT_TRUE(std::filesystem::exists(storeDir() / ".aperta"));
    EXPECT_NE(owned(*delegate).screen.screen(), nullptr);
    EXPECT_GT(owned(*delegate).screen.size().width, 0);
    EXPECT_GE(owned(*delegate).screen.topBar(), 0);

    // An empty store is a first run: the desktop icons wait for the first-run guide.
    EXPECT_TRUE(delegate->firstRun());
    // False must really be stored: a store that already has an index leaves this setting without a
    // value.
    EXPECT_EQ(settings.object("luceIconeFinder"), DefaultsValue(false));

    // Only active, repeating timers are compared, so a pending single shot does not disturb the
    // list. The intervals are half a minute, five minutes and ten minutes; coarse timers let Qt
    // shift each by up to 5% to group wake-ups.
    std::vector<std::pair<int, Qt::TimerType>> timers;
    for (QTimer* timer : delegate->findChildren<QTimer*>()) {
        if (timer->isActive() && !timer->isSingleShot())
            timers.emplace_back(timer->interval(), timer->timerType());
    }
    // Sorted so that the comparison does not depend on the order in which the children were
    // created.
    std::sort(timers.begin(), timers.end());
    EXPECT_EQ(timers,
              (std::vector<std::pair<int, Qt::TimerType>>{
                  {30'000, Qt::CoarseTimer}, {300'000, Qt::CoarseTimer}, {600'000, Qt::CoarseTimer}}));
}

// Interrupted writes leave temporaries that nothing else would ever remove. The launch removes those
// older than its lock, in the store and among the settings, and keeps a newer one: a write under way.
TEST_F(AppDelegateTest, TheLaunchRemovesTheTemporariesOfInterruptedWrites) {
    // Makes a file whose modification time lies `fromNow` away from the present, negative for the
    // past. The assertion inside leaves only this lambda, not the test, when it fails.
    auto leave = [](const std::filesystem::path& path, std::chrono::seconds fromNow) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "interrotto";
        const auto when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + fromNow);
        // The first entry is the access time, left as it is; the second is the modification time,
        // which gives the file its age.
        const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const std::filesystem::path plant = storeDir() / "abcdefghjk";
    // Three leftovers sit at three depths of the store: its root, a plant's folder and that
    // plant's history. A search of the root alone would miss two of them.
    leave(storeDir() / ".indice.json.4021-7.tmp", -std::chrono::hours(30));
    leave(plant / ".attuale.json.z.4021-8.tmp", -std::chrono::hours(30));
    leave(plant / "storia" / ".000003-ciclo.delta.z.4021-9.tmp", -std::chrono::hours(30));
    leave(dir_ / ".impostazioni.json.4021-10.tmp", -std::chrono::hours(30));
    // Dated ninety seconds ahead, so it is newer than the lock even if the launch is slow to take
    // it.
    leave(dir_ / ".impostazioni.json.5000-1.tmp", std::chrono::seconds(90));
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    std::string out = printed([&] { delegate->applicationDidFinishLaunching(); });
    for (const auto& gone :
         {storeDir() / ".indice.json.4021-7.tmp", plant / ".attuale.json.z.4021-8.tmp",
          plant / "storia" / ".000003-ciclo.delta.z.4021-9.tmp", dir_ / ".impostazioni.json.4021-10.tmp"})
        EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
    EXPECT_TRUE(std::filesystem::exists(dir_ / ".impostazioni.json.5000-1.tmp"));
    // The store and the settings are counted apart: three files here, one in the line checked
    // next.
    EXPECT_NE(out.find(" 3 file temporanei di scritture interrotte rimossi dalla cartella delle piante"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" 1 file temporanei di impostazioni non salvate rimossi"), std::string::npos) << out;
}

// The presence of the index decides, not the plants in it: an empty JSON object is enough.
TEST_F(AppDelegateTest, AStoreWithAnIndexIsNoFirstRun) {
    std::filesystem::create_directories(storeDir());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the launch looks for it.
    std::ofstream(storeDir() / "indice.json") << "{}";
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    printed([&] { delegate->applicationDidFinishLaunching(); });
    EXPECT_FALSE(delegate->firstRun());
    // Nothing is stored at all, whereas a first run writes false.
    EXPECT_FALSE(settings.object("luceIconeFinder"));
}

// The lock is refused to the second delegate even within one process. As its request cannot be
// handed over either, the user gets an alert before the quit.
TEST_F(AppDelegateTest, ASecondCopyShowsTheAlertAndQuitsWithoutTouchingTheFirst) {
    Recorded first;
    auto running = makeDelegate(settings, first);
    printed([&] { running->applicationDidFinishLaunching(); });
    ASSERT_TRUE(running->plantsLoaded());

    Recorded second;
    // The running copy does not answer, so this start cannot hand its request over.
    auto copy = makeDelegate(settings, second,
                             {.forwardStart = [](const std::filesystem::path&, const StartRequest&) {
                                 return std::string("nessuna risposta dalla copia aperta");
                             }});
    // Two lines are expected, in the log of the copy that gives up: that the store is taken, and
    // that the request, here opening the menu, did not get through, with the reason that
    // `forwardStart` returned.
    std::string out = printed([&] { copy->applicationDidFinishLaunching(); });
    EXPECT_NE(out.find(" un'altra copia di Verdany usa già " + storeDir().string() + ": chiudo questa\n"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find(" non passato alla copia aperta (nessuna risposta dalla copia aperta): aprire il menu\n"),
        std::string::npos)
        << out;
    // An assertion that ends the test, since the lines after it index the first alert.
    ASSERT_EQ(second.alerts.size(), 1u);
    EXPECT_EQ(second.alerts[0].first, "Verdany è già aperta");
    EXPECT_EQ(
        second.alerts[0].second,
        "Un'altra copia di Verdany sta già curando queste piante. Chiudi quella dal menu di Verdany, poi "
        "riapri questa.");
    EXPECT_EQ(second.terminations, 1);
    EXPECT_FALSE(copy->plantsLoaded());
    // No timer may exist, not even a stopped one: the launch gave up before making them.
    EXPECT_TRUE(copy->findChildren<QTimer*>().isEmpty());

    // The stopped copy's quit saves and waits for nothing; the first copy keeps its lock.
    out = printed([&] { copy->applicationWillTerminate(); });
    EXPECT_EQ(out, "");
    // A third attempt at the same lock shows that the first copy still holds it after the second
    // one has quit.
    InstanceLock probe;
    EXPECT_EQ(probe.acquire(storeDir() / ".aperta"), InstanceLock::Outcome::heldElsewhere);
    EXPECT_EQ(first.terminations, 0);
}

// Hands a start's request over from another thread, as a second process would, while this thread serves
// the running copy's channel.
std::string forwardServing(const std::filesystem::path& socket, const StartRequest& request) {
    // The sending thread writes this and the main thread reads it only after `join`, so it needs
    // no lock; an empty text means success.
    std::string problem;
    std::atomic<bool> done = false;
    // `forward` waits for an answer that the running copy gives from this thread's event loop.
    // Called directly, it would block the very loop it waits for until its timeout.
    std::thread sender([&] {
        problem = InstanceChannel::forward(socket, request, {.timeoutMs = 5000});
        done = true;
    });
    verdany::test::processEventsUntil([&] { return done.load(); }, 10);
    // Also needed when the wait above ends early: a thread destroyed while joinable ends the
    // program.
    sender.join();
    return problem;
}

// A start with a link and a plain start are both handed to the running copy. Each ends with one
// termination or a request carried out, and without the alert of a failed hand-over.
TEST_F(AppDelegateTest, ASecondStartHandsItsLinksOrItsWishForTheMenuToTheRunningCopy) {
    Recorded first;
    auto running = makeDelegate(settings, first);
    printed([&] { running->applicationDidFinishLaunching(); });
    ASSERT_TRUE(running->plantsLoaded());

    Recorded second;
    auto copy = makeDelegate(
        settings, second, {.forwardStart = forwardServing, .launchLinks = {"verdany://gift?c=Ab3_x-9KqzT"}});
    std::string out = printed([&] {
        copy->applicationDidFinishLaunching();
        // The condition is never true, so this just runs events for a while and lets the running
        // copy act on the link while the output is still being captured.
        verdany::test::processEventsUntil([] { return false; }, 0.2);
    });
    EXPECT_TRUE(second.alerts.empty());
    EXPECT_EQ(second.terminations, 1);
    EXPECT_FALSE(copy->plantsLoaded());
    // The same link is logged three times: by the copy handing it over, by the running copy
    // receiving it, and when it is opened. The code Ab3_x-9KqzT is cut to its first six
    // characters.
    EXPECT_NE(out.find(" passato alla copia aperta: regalo con codice Ab3_x-…\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" un'altra copia chiede di regalo con codice Ab3_x-…\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" link: regalo con codice Ab3_x-…\n"), std::string::npos) << out;
    // The remaining five characters are sought in the whole output, so a leak in any other line
    // fails the test too.
    EXPECT_EQ(out.find("9KqzT"), std::string::npos) << "the log keeps no whole gift code";

    // A plain second start opens the running copy's menu at the pointer.
    Recorded third;
    auto plain = makeDelegate(settings, third, {.forwardStart = forwardServing});
    out = printed([&] { plain->applicationDidFinishLaunching(); });
    EXPECT_NE(out.find(" passato alla copia aperta: aprire il menu\n"), std::string::npos) << out;
    // The menu may open only after the sender has its answer, so events are run until it is
    // visible; the result is false if that does not happen in time.
    EXPECT_TRUE(
        verdany::test::processEventsUntil([&] { return owned(*running).statusMenu.menu().isVisible(); }));
    owned(*running).statusMenu.menu().close();
    EXPECT_EQ(first.terminations, 0);
}

// Four links cover the cases: a gift with a code, a gift without one, a sign-in and a foreign
// scheme. The code "abc" is shorter than the cut and appears whole, still followed by the
// ellipsis.
TEST_F(AppDelegateTest, TheLinksTheProgramWasStartedWithAreOpenedOnceTheLaunchIsDone) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded,
                                 {.launchLinks = {"verdany://gift?c=abc", "verdany://gift",
                                                  "verdany://account?t=SEGRETOsegreto", "mailto:nessuno"}});
    const std::string out = printed([&] { delegate->applicationDidFinishLaunching(); });
    const size_t loaded = out.find(" piante caricate (");
    const size_t gift = out.find(" link: regalo con codice abc…\n");
    const size_t empty = out.find(" link: regalo senza codice\n");
    // Without an account a gift link's check is skipped, and a sign-in token is never logged.
    EXPECT_NE(out.find(" regali: nessun account, controllo saltato\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" link: accesso ai regali\n"), std::string::npos) << out;
    // Only the first half of the token is sought, so a shortened token in the log would be found
    // as well.
    EXPECT_EQ(out.find("SEGRETO"), std::string::npos) << out;
    ASSERT_NE(gift, std::string::npos) << out;
    ASSERT_NE(empty, std::string::npos) << out;
    // `loaded` needs no check of its own: a text not found gives the largest `size_t`, which fails
    // this comparison.
    EXPECT_LT(loaded, gift);
    EXPECT_LT(gift, empty);
    EXPECT_NE(out.find(" link ignorato: mailto:nessuno\n"), std::string::npos) << out;
}

// The titles of the menu's rows, separators as "-".
std::vector<std::string> rowTitles(QMenu& menu) {
    // Kept in the order of the menu, so comparing the list checks the arrangement as well as the
    // wording.
    std::vector<std::string> titles;
    for (QAction* action : menu.actions()) {
        titles.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return titles;
}

// The first row with exactly this text, or null. The tests use null as proof that a row is gone;
// elsewhere the result is used unchecked, so a renamed row crashes the test.
QAction* row(QMenu& menu, const std::string& title) {
    for (QAction* action : menu.actions()) {
        if (action->text().toStdString() == title) return action;
    }
    return nullptr;
}

// One delegate goes through the whole menu: its rows, the panels they open, the quit, and the
// changed menu once an update is ready. The order matters, since each part starts from the state
// the last one left.
TEST_F(AppDelegateTest, TheTrayMenuShowsTheDesktopAndItsRowsReachTheirActions) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    std::string out = printed([&] { delegate->applicationDidFinishLaunching(); });
    ASSERT_NE(owned(*delegate).statusMenu.icon(), nullptr);
    // The notice must appear exactly when the desktop has no tray, so the test holds on machines
    // of both kinds.
    EXPECT_EQ(
        out.find(" area di notifica assente: il menu di Verdany si apre avviando Verdany un'altra volta\n") !=
            std::string::npos,
        !TrayIcon::hostAvailable())
        << out;
    EXPECT_NE(
        out.find(" aggiornamenti: spenti (su Linux Verdany si aggiorna con il gestore dei pacchetti)\n"),
        std::string::npos)
        << out;
    EXPECT_EQ(owned(*delegate).statusMenu.state().toolTip, "Giardinaggio — 0 piante, giorno 0");
    EXPECT_FALSE(owned(*delegate).statusMenu.icon()->badge());
    QMenu& menu = owned(*delegate).statusMenu.menu();
    EXPECT_EQ(
        rowTitles(menu),
        (std::vector<std::string>{"Informazioni su Verdany", "Controlla aggiornamenti…", "-", "Impostazioni…",
                                  "-", "Guida", "Rivedi il primo avvio", "Crediti", "-", "Esci da Verdany"}));
    EXPECT_EQ(row(menu, "Impostazioni…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(row(menu, "Esci da Verdany")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* action : menu.actions()) EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();

    // About, settings and credits open their panels, one at a time; the first start's replay closes it.
    AppPanels& panels = owned(*delegate).panels;
    // Each entry has the row's title, the panel it must open and the name in the log, which
    // differs for the settings, where the ellipsis is dropped.
    for (const auto& [title, kind, logged] :
         {std::tuple{"Informazioni su Verdany", AppPanelKind::about, "Informazioni su Verdany"},
          std::tuple{"Impostazioni…", AppPanelKind::settings, "Impostazioni"},
          std::tuple{"Crediti", AppPanelKind::credits, "Crediti"}}) {
        QAction* const chosen = row(menu, title);
        out = printed([&] { chosen->trigger(); });
        EXPECT_EQ(panels.kind(), kind) << title;
        EXPECT_TRUE(panels.panel()->isVisible()) << title;
        EXPECT_NE(out.find(std::string(" pannello: ") + logged + "\n"), std::string::npos) << out;
    }
    out = printed([&] { row(menu, "Rivedi il primo avvio")->trigger(); });
    // No kind is set once the panel is closed, and the panel object itself is still there to be
    // asked.
    EXPECT_FALSE(panels.kind());
    EXPECT_FALSE(panels.panel()->isVisible());
    // The replay starts the guide, or finds it started a second after this first launch.
    EXPECT_NE(owned(*delegate).guide, nullptr);
    // The row ends in the recording effect, so the delegate stays alive and the update can be
    // tried on the same menu.
    row(menu, "Esci da Verdany")->trigger();
    EXPECT_EQ(recorded.terminations, 1);

    // An update ready: the icon's dot, the tool tip's end and the restart row that installs it.
    int installed = 0;
    // `ready` is given the version and what to do on a restart; the count must reach one only
    // through the row chosen below.
    printed([&] { owned(*delegate).updates.ready("1.4", [&] { ++installed; }); });
    EXPECT_TRUE(owned(*delegate).statusMenu.icon()->badge());
    EXPECT_EQ(owned(*delegate).statusMenu.state().toolTip,
              "Giardinaggio — 0 piante, giorno 0 — aggiornamento 1.4 pronto");
    EXPECT_EQ(rowTitles(menu).front(), "Aggiornamento pronto — Riavvia");
    // The restart row takes the place of the check for updates instead of standing beside it.
    EXPECT_EQ(row(menu, "Controlla aggiornamenti…"), nullptr);
    out = printed([&] { row(menu, "Aggiornamento pronto — Riavvia")->trigger(); });
    EXPECT_EQ(installed, 1);
    EXPECT_NE(out.find(" aggiornamenti: installo 1.4 e riavvio\n"), std::string::npos) << out;
}

// The relaunch stores the language, asks to quit and leaves behind what to start again: program,
// arguments and environment.
TEST_F(AppDelegateTest, ARelaunchStoresTheLanguageQuitsAndAsksForTheProgramAgain) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    printed([&] { delegate->applicationDidFinishLaunching(); });
    EXPECT_FALSE(delegate->relaunchWanted());
    // Desktop launchers pass this identifier to mark one single start. It is set here to prove
    // that it is not handed on to the next copy, which would otherwise claim a start already
    // completed.
    setenv("DESKTOP_STARTUP_ID", "openbox-7", 1);
    const std::string out = printed([&] { delegate->relaunch(AppLanguage::english); });
    unsetenv("DESKTOP_STARTUP_ID");
    // The language is stored twice, as a plain text and as a list with one entry, and both must
    // agree.
    EXPECT_EQ(settings.object("lingua"), DefaultsValue(std::string("en")));
    EXPECT_EQ(settings.object("AppleLanguages"), DefaultsValue(std::vector<std::string>{"en"}));
    EXPECT_EQ(recorded.terminations, 1);
    // Checked with an assertion, as the next line dereferences it.
    ASSERT_TRUE(delegate->relaunchWanted());
    const Relaunch& again = *delegate->relaunchWanted();
    EXPECT_EQ(again.program, QCoreApplication::applicationFilePath().toStdString());
    EXPECT_TRUE(again.arguments.empty());
    EXPECT_EQ(std::count(again.environment.begin(), again.environment.end(), "DESKTOP_STARTUP_ID=openbox-7"),
              0);
    EXPECT_NE(out.find(" riapro Verdany nella lingua \"en\" quando questa copia è chiusa\n"),
              std::string::npos)
        << out;
}

TEST_F(AppDelegateTest, TheIconLightFollowsItsSettingAtOnce) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    printed([&] { delegate->applicationDidFinishLaunching(); });
    ASSERT_EQ(settings.object("luceIconeFinder"), DefaultsValue(false)) << "a first run starts with it off";
    // No events are run between the change and the check, so the reaction has to come from within
    // `set` itself.
    std::string out = printed([&] { settings.set(Prefs::finderIcons, true); });
    EXPECT_NE(out.find(" icone della Scrivania da: "), std::string::npos) << "the icons are read: " << out;
    out = printed([&] { settings.set(Prefs::finderIcons, false); });
    EXPECT_NE(out.find(" luce dalle icone: spenta\n"), std::string::npos) << out;
}

// The argument decides what happens when nothing was drawn: with false the report is printed with
// its zeros, with true it prints nothing.
TEST_F(AppDelegateTest, TheReportSumsTheRenderersAndStaysQuietWhileNothingIsDrawn) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    printed([&] { delegate->applicationDidFinishLaunching(); });
    std::string out = printed([&] { owned(*delegate).reporter.report(false); });
    EXPECT_NE(
        out.find(" misura 30 s: 0 piante, 0 fotogrammi, scheda grafica 0.00 ms per fotogramma (0.0 ms/s), "
                 "memoria "),
        std::string::npos)
        << out;
    EXPECT_NE(out.find(" MB), " + owned(*delegate).time.speed().label + "\n"), std::string::npos) << out;
    // With no plants the list after the colon is empty, yet the line is still written.
    EXPECT_NE(out.find(" memoria per pianta (MB): \n"), std::string::npos) << out;
    // The 30-second tick right after, with nothing drawn, says nothing.
    EXPECT_EQ(printed([&] { owned(*delegate).reporter.report(true); }), "");
}

// Each change is looked for in two places, the stored setting and the options in use, since one
// could change without the other.
TEST_F(AppDelegateTest, TheFrameCapAndSharpDrawingAreStoredAndLogged) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    printed([&] { delegate->applicationDidFinishLaunching(); });
    std::string out = printed([&] { owned(*delegate).windows.setFps(2); });
    EXPECT_NE(out.find(" al massimo 2 aggiornamenti al secondo\n"), std::string::npos) << out;
    EXPECT_EQ(settings.get(Prefs::maxFps), 2.0);
    EXPECT_EQ(owned(*delegate).windows.options().maxFps, 2.0);
    // 0 is the standard cap; the line says "without a cap" all the same.
    out = printed([&] { owned(*delegate).windows.setFps(0); });
    EXPECT_NE(out.find(" aggiornamenti senza tetto\n"), std::string::npos) << out;
    EXPECT_EQ(owned(*delegate).windows.options().maxFps, 0.0);

    printed([&] { owned(*delegate).windows.setRetina(false); });
    EXPECT_FALSE(settings.get(Prefs::retina));
    EXPECT_FALSE(owned(*delegate).windows.options().sharp);
    // Without sharp drawing the scale is 1, whatever the screen's own scale.
    EXPECT_EQ(owned(*delegate).windows.pixelScale(), 1.0);
}

// A plain file stands where the data folder should be, so neither the store folder nor the lock in
// it can be made. This must give an alert naming the folder and a quit, not a run without a lock.
TEST_F(AppDelegateTest, ALockFileThatCannotBeOpenedStopsTheLaunch) {
    std::ofstream(dir_ / "occupied") << "un file dove andrebbe una cartella";
    // Replaces the value from `SetUp` before the delegate is made. From here on `storeDir` no
    // longer names the folder in use, so the expected paths are spelled out.
    setenv("XDG_DATA_HOME", (dir_ / "occupied").c_str(), 1);
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    std::string out = printed([&] { delegate->applicationDidFinishLaunching(); });
    // The match ends at the opening bracket because the reason after it is not fixed by this test.
    EXPECT_NE(out.find(" file di blocco " + (dir_ / "occupied" / appFolder / ".aperta").string() +
                       " non apribile ("),
              std::string::npos)
        << out;
    ASSERT_EQ(recorded.alerts.size(), 1u);
    EXPECT_EQ(recorded.alerts[0].first, "Verdany non può aprire le sue piante");
    EXPECT_NE(recorded.alerts[0].second.find((dir_ / "occupied" / appFolder).string()), std::string::npos);
    EXPECT_EQ(recorded.terminations, 1);
    EXPECT_FALSE(delegate->plantsLoaded());
}

// The OpenGL check comes before the lock, so a machine that cannot draw leaves no lock file;
// unlike a failed lock, this quit shows no alert.
TEST_F(AppDelegateTest, WithoutOpenGLTheLaunchLogsAndQuitsBeforeTheLock) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded, {.gpu = false});
    std::string out = printed([&] { delegate->applicationDidFinishLaunching(); });
    EXPECT_NE(out.find(" OpenGL non disponibile\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Metal"), std::string::npos);
    EXPECT_EQ(recorded.terminations, 1);
    EXPECT_TRUE(recorded.alerts.empty());
    EXPECT_FALSE(delegate->plantsLoaded());
    EXPECT_FALSE(std::filesystem::exists(storeDir() / ".aperta"));
}

// The order of draining matters: the history task is queued from inside the work task, so a quit
// that emptied the history queue first would find nothing there and lose the record.
TEST_F(AppDelegateTest, TheQuitDrainsTheWorkQueueThenTheHistoryQueue) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded);
    printed([&] { delegate->applicationDidFinishLaunching(); });

    std::mutex mutex;
    std::vector<std::string> events;
    // Called from the tasks and from the test's own thread, hence the lock around the list.
    auto note = [&](std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    };
    // What a save does: the work queue writes states, then hands the history records on.
    owned(*delegate).work.async([&] {
        // The pauses make a missing wait show: a quit that did not wait would let "chiusa" enter
        // the list ahead of the others.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        note("stati scritti");
        historyQueue().async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            note("storia scritta");
        });
    });
    std::string out = printed([&] { delegate->applicationWillTerminate(); });
    note("chiusa");
    EXPECT_EQ(events, (std::vector<std::string>{"stati scritti", "storia scritta", "chiusa"}));
    EXPECT_NE(out.find(" Verdany chiusa\n"), std::string::npos) << out;
}

// After a launch stopped for want of OpenGL there is nothing to save, so the quit must not wait
// even for a task still in the work queue.
TEST_F(AppDelegateTest, QuittingBeforeThePlantsWereLoadedWaitsForNothing) {
    Recorded recorded;
    auto delegate = makeDelegate(settings, recorded, {.gpu = false});
    printed([&] { delegate->applicationDidFinishLaunching(); });

    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // This task cannot end until `release` is set, which happens only after the quit has returned.
    // A quit that drained the queue would hang here instead of failing a check.
    owned(*delegate).work.async([&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    });
    std::string out = printed([&] { delegate->applicationWillTerminate(); });
    EXPECT_EQ(out, "");
    {
        // The flag is changed under the same mutex the task waits with, so the wake-up cannot fall
        // between its test and its sleep.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // The held task reads the flag above once more as it wakes; it ends before they go out of scope.
    owned(*delegate).work.drain();
}

}  // namespace
}  // namespace verdany
