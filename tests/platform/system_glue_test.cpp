// The small system layers: base folders, atomic writes, timer kinds, the machine model, the OpenGL
// check, the main-thread hop and the quit signals.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QImage>
#include <QThread>
#include <QTimer>

#include "platform/gpu_probe.h"
#include "platform/main_thread.h"
#include "platform/quit_signals.h"
#include "platform/repeating_timer.h"
#include "platform/shader_cache.h"
#include "platform/system_info.h"
#include "platform/tray_icon.h"
#include "platform/xdg_folders.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied, since the pointer from getenv may become stale once the variable
    // changes. The name is kept only as a pointer, so it must outlive the object; the callers pass
    // literals. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was absent is removed again and not left empty. Objects for the same name
    // undo each other correctly because they are destroyed in reverse order.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(XdgFoldersTest, UseAbsoluteVariablesAndOtherwiseTheDefaultsUnderHome) {
    ScopedEnv home("HOME", "/home/ada");
    struct Row {
        const char* value;
        const char* config;
        const char* data;
        const char* state;
        const char* cache;
    };
    // The same value goes into all four variables. Unset, empty and relative values each give the
    // defaults under HOME; only an absolute path is taken over.
    const Row rows[] = {
        {nullptr, "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.local/state",
         "/home/ada/.cache"},
        {"", "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.local/state", "/home/ada/.cache"},
        {"relative/dir", "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.local/state",
         "/home/ada/.cache"},
        {"/x", "/x", "/x", "/x", "/x"},
    };
    for (const Row& row : rows) {
        ScopedEnv config("XDG_CONFIG_HOME", row.value);
        ScopedEnv data("XDG_DATA_HOME", row.value);
        ScopedEnv state("XDG_STATE_HOME", row.value);
        ScopedEnv cache("XDG_CACHE_HOME", row.value);
        EXPECT_EQ(XdgFolders::configHome(), row.config) << (row.value ? row.value : "(unset)");
        EXPECT_EQ(XdgFolders::dataHome(), row.data);
        EXPECT_EQ(XdgFolders::stateHome(), row.state);
        EXPECT_EQ(XdgFolders::cacheHome(), row.cache);
    }
    // Covers the HOME set above until the test ends. A relative home must not be used as it is,
    // but the test leaves open which absolute folder takes its place.
    ScopedEnv relativeHome("HOME", "not/absolute");
    EXPECT_TRUE(XdgFolders::home().is_absolute());
}

// The driver's shader cache goes into the program's own cache folder, unless the user chose a place.
TEST(ShaderCacheTest, TheDriversCacheGoesUnderTheProgramsOwnFolderUnlessTheUserChoseOne) {
    struct Row {
        const char* name;
        const char* shaderDir;
        const char* glslDir;
        bool ours;
    };
    const Row rows[] = {
        {"no choice", nullptr, nullptr, true},
        {"an empty choice counts as none", "", nullptr, true},
        {"the user's cache folder", "/var/tmp/cache", nullptr, false},
        {"the older variable", nullptr, "/var/tmp/glsl", false},
    };
    for (const Row& row : rows) {
        // A new folder for each row, so that a cache folder made by an earlier row cannot satisfy
        // the directory check.
        test::TempDir dir;
        // Besides setting the row's value, this puts the variable back after keepShaderCacheIn has
        // changed it.
        ScopedEnv shader("MESA_SHADER_CACHE_DIR", row.shaderDir);
        ScopedEnv glsl("MESA_GLSL_CACHE_DIR", row.glslDir);
        const std::filesystem::path folder = dir / "cache" / "Verdany";
        EXPECT_EQ(keepShaderCacheIn(folder).has_value(), row.ours) << row.name;
        // Read after the call, which is expected to have changed the environment itself. With only
        // the older variable set, this one must stay unset.
        const char* now = std::getenv("MESA_SHADER_CACHE_DIR");
        EXPECT_EQ(std::string(now ? now : "(unset)"),
                  row.ours ? folder.string() : std::string(row.shaderDir ? row.shaderDir : "(unset)"))
            << row.name;
        // The folder must be created when it is used, parents included, and must not appear when
        // the user's choice stands.
        EXPECT_EQ(std::filesystem::is_directory(folder), row.ours) << row.name;
    }
}

TEST(RepeatingTimerTest, PicksAKindWhoseSlackStaysWithinTheTolerance) {
    struct Row {
        double interval;
        double tolerance;
        Qt::TimerType expected;
    };
    // Qt's coarse timer may be off by 5 percent of the interval, and the very coarse one works to
    // whole seconds. For 30 s that is 1.5 s, within 5, so coarse will do. For 60 s it is 3 s, more
    // than the allowed 1, and for 21600 s it is 1080 s, more than 600, so both take the
    // whole-second kind. A quarter of a second with no tolerance needs the precise one.
    const Row rows[] = {
        {30, 5, Qt::CoarseTimer},    // the performance report
        {600, 60, Qt::CoarseTimer},  // saving
        {300, 30, Qt::CoarseTimer},  // the desktop icons
        {21600, 600, Qt::VeryCoarseTimer}, {60, 1, Qt::VeryCoarseTimer}, {0.25, 0, Qt::PreciseTimer},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(timerTypeFor(row.interval, row.tolerance), row.expected) << row.interval;
    }
    test::qtApp();
    QObject owner;
    int fired = 0;
    QTimer* timer = startRepeatingTimer(&owner, 0.01, 0, [&] { ++fired; });
    EXPECT_TRUE(timer->isActive());
    // Three firings show that the timer repeats; one would also fit a single shot.
    EXPECT_TRUE(test::processEventsUntil([&] { return fired >= 3; }));
}

TEST(SystemInfoTest, MachineModelIsTheProductNameWithoutItsLineEnd) {
    test::TempDir dir;
    std::ofstream(dir / "product_name") << "ThinkPad X1 Carbon\n";
    EXPECT_EQ(machineModelName(dir / "product_name"), "ThinkPad X1 Carbon");
    // The length is given because the text has a zero byte inside: 5 letters, the zero and 4 more
    // make 10. Without it the string would end at "Model" and the case would test nothing.
    std::ofstream(dir / "zero", std::ios::binary) << std::string("Model\0junk", 10);
    EXPECT_EQ(machineModelName(dir / "zero"), "Model");
    // The literal is split because a hex escape takes every hex digit that follows, and B is one.
    std::ofstream(dir / "bad", std::ios::binary) << "A\xff"
                                                    "B";
    // The invalid byte is replaced by U+FFFD, whose UTF-8 form is EF BF BD, so the name is valid
    // text whatever the file holds.
    EXPECT_EQ(machineModelName(dir / "bad"),
              "A\xef\xbf\xbd"
              "B");
    // A missing file gives an empty name and no error.
    EXPECT_EQ(machineModelName(dir / "missing"), "");
    EXPECT_NE(systemVersionText().find("Linux"), std::string::npos);
    auto footprint = physicalFootprintBytes();
    ASSERT_TRUE(footprint);
    EXPECT_GT(*footprint, 0);
}

TEST(GpuProbeTest, MakesAnOpenGLContextWithoutADisplay) {
    GpuProbe probe = probeOpenGL();
    // The probe's own explanation is printed on failure. When a context was made, `problem` has to
    // be empty and the two names filled.
    ASSERT_TRUE(probe.available) << probe.problem;
    EXPECT_NE(probe.renderer, "");
    EXPECT_NE(probe.version, "");
    EXPECT_EQ(probe.problem, "");
}

TEST(MainThreadTest, JobsFromOtherThreadsRunOnTheMainThreadInOrder) {
    test::qtApp();
    // Holds only because the test bodies run on the thread that the program started with.
    EXPECT_TRUE(isMainThread());
    std::vector<int> order;
    std::atomic<bool> allOnMain{true};
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        for (int i = 0; i < 20; ++i) {
            onMainThread([&, i] {
                if (!isMainThread()) allOnMain = false;
                order.push_back(i);
            });
        }
        // Handed over last and with a delay of 0.05 s, so it must arrive after the twenty
        // immediate jobs.
        onMainThreadAfter(0.05, [&] { order.push_back(100); });
    });
    // The main thread handles no events while it waits here, so onMainThread has to return without
    // waiting for its job, or both threads would stand still.
    worker.join();
    ASSERT_TRUE(test::processEventsUntil([&] { return order.size() == 21; }));
    // `order` needs no lock as long as this holds, since then only the main thread touches it.
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(order.back(), 100);
}

TEST(QuitSignalsTest, TermAndIntArriveOnTheMainThread) {
    test::qtApp();
    std::vector<int> received;
    bool onMain = true;
    ASSERT_TRUE(installQuitSignals([&](int signal) {
        onMain = onMain && isMainThread();
        received.push_back(signal);
    }));
    // Sent from another thread, yet the handler has to run on the main one.
    std::thread sender([] { ::kill(::getpid(), SIGTERM); });
    sender.join();
    // The first signal is awaited before the second is raised, which fixes the expected order.
    ASSERT_TRUE(test::processEventsUntil([&] { return received.size() == 1; }));
    ::raise(SIGINT);
    ASSERT_TRUE(test::processEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
    EXPECT_TRUE(onMain);
    EXPECT_STREQ(signalName(SIGTERM), "SIGTERM");
    // Only one installation is accepted; a second call is refused with false.
    EXPECT_FALSE(installQuitSignals([](int) {}));
}

// The half of the test below that runs in a process of its own: it installs the quit signals with
// short deadlines and then hangs, on the main thread before it takes the request up ("principale") or in
// the quit itself ("chiusura").
TEST(QuitSignalsChild, HangsUntilTheWatchdogEndsIt) {
    // The variable is set only in the child started below. In an ordinary run the test skips
    // itself and does not hang.
    const char* mode = std::getenv("VERDANY_QUIT_CHILD");
    if (!mode) GTEST_SKIP() << "started by QuitSignalsTest only";
    test::qtApp();
    const bool inTheQuit = std::string(mode) == "chiusura";
    ASSERT_TRUE(installQuitSignals(
        [inTheQuit](int) {
            // In "chiusura" the request is taken up and the quit then blocks far beyond its 2
            // seconds. In "principale" this code is never reached, because the main thread handles
            // no events.
            if (inTheQuit) std::this_thread::sleep_for(std::chrono::seconds(120));
        },
        QuitDeadlines{.answerSeconds = 1, .quitSeconds = 2}));
    // Tells the parent that the handlers are in place; a signal sent earlier would end the process
    // by default and prove nothing. The flush is needed because output to a pipe is buffered.
    std::printf("pronto\n");
    std::fflush(stdout);
    if (inTheQuit) {
        // The condition is never true, so the loop only keeps handling events, which lets the
        // request reach the handler.
        test::processEventsUntil([] { return false; }, 120);
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(120));
    }
    ADD_FAILURE() << "the watchdog did not end the process";
}

// A quit that hangs, whether the main thread never takes the request up or the quit never ends, still
// ends the process by the signal within its deadlines.
TEST(QuitSignalsTest, AQuitThatHangsStillEndsTheProcessByTheSignal) {
    for (const char* mode : {"principale", "chiusura"}) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes into the pipe. Its copy of the reading end is closed,
        // as only the parent reads.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string filter = "--gtest_filter=QuitSignalsChild.HangsUntilTheWatchdogEndsIt";
        // Starts this same test program again, with a filter that selects just the hanging half.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> environment{std::string("VERDANY_QUIT_CHILD=") + mode};
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        // The pointers are taken only after `environment` is complete, since a growing vector
        // moves its strings. posix_spawn expects a null pointer at the end.
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        // The parent's copy of the writing end is closed as well. Otherwise a child that died
        // early would not end the pipe, and the read below would wait forever.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);

        // Until the child says it is ready: a sanitized program takes a while to start.
        std::string said;
        char buffer[256];
        // Ends when the word has arrived, when the child closes the pipe, or on a read error. The
        // word may come in pieces, so the search covers everything read so far.
        for (ssize_t n;
             said.find("pronto") == std::string::npos && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, size_t(n));
        // The pipe stays open while the child lives: its last log line must not meet a closed pipe.
        ASSERT_NE(said.find("pronto"), std::string::npos) << mode << ": " << said;

        // Measured from here, so that the child's slow start does not count against the deadline.
        const auto sent = std::chrono::steady_clock::now();
        ::kill(child, SIGTERM);
        int status = 0;
        pid_t ended = 0;
        // Polls without blocking, so a child that ignores the signal fails the test after 30
        // seconds and does not hang it.
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() - sent < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The stuck child is killed and reaped before the next mode, so neither a process nor a
        // zombie stays behind.
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ::close(out[0]);
            ADD_FAILURE() << mode << ": the process ignored SIGTERM";
            continue;
        }
        ::close(out[0]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        // The process must have died of SIGTERM itself. An ordinary exit, even with an error code,
        // would not pass.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << mode << ": status " << status;
        // The child's deadlines are 1 and 2 seconds, so 10 leaves room for a slow machine while
        // staying far below its 120-second sleeps.
        EXPECT_LT(seconds, 10) << mode;
    }
}

TEST(TrayIconTest, IsMadeWithOrWithoutATrayHostAndHasAGlyphAtEverySize) {
    test::qtApp();
    std::unique_ptr<TrayIcon> icon = TrayIcon::create();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->badge());
    icon->setBadge(true);
    EXPECT_TRUE(icon->badge());
    for (bool dot : {false, true}) {
        QIcon glyph = TrayIcon::treeGlyph(dot);
        // Every size is checked on its own, since a glyph may be drawn or scaled differently for
        // each.
        for (int side : {16, 22, 32, 64, 96, 192}) {
            QImage image = glyph.pixmap(side, side).toImage();
            ASSERT_FALSE(image.isNull()) << side;
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << side;
            // The sample points are given in 32nds of the side. The multiplication comes first
            // because 9 / 32 alone would be 0 in integers: side 16 gives row 4, side 32 gives row
            // 9.
            EXPECT_GT(image.pixelColor(side / 2, side * 9 / 32).alpha(), 128) << side;
            // The update dot is orange at the top right; without it that corner stays clear.
            const QColor corner = image.pixelColor(side * 26 / 32, side * 6 / 32);
            if (dot) {
                EXPECT_GT(corner.red(), 200) << side;
                EXPECT_LT(corner.blue(), 80) << side;
            } else {
                EXPECT_EQ(corner.alpha(), 0) << side;
            }
        }
        // Pictures to look at beside the tests, at the size of a common tray.
        QDir().mkpath("pictures");
        EXPECT_TRUE(glyph.pixmap(22, 22).scaled(88, 88).save(dot ? "pictures/tray-icon-update.png"
                                                                 : "pictures/tray-icon.png"));
    }
}

}  // namespace
}  // namespace verdany
