/*
 * Checks that revealFile asks a file manager over D-Bus to show a file, and opens the file's
 * folder when it cannot. Each bus is a dbus-daemon started by PrivateBus on its own socket, so the
 * desktop's real session bus plays no part. FakeFileManager stands on that bus and records the
 * calls, while `reveal` runs the request and pumps Qt events until the outcome is reported.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include "platform/reveal_file.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;

// A session bus of the test's own on a socket in a temporary folder, gone with the test.
class PrivateBus {
public:
    PrivateBus() {
        address_ = "unix:path=" + (folder_.path() / "bus").string();
        // With --nofork the daemon stays the direct child of this QProcess, so the destructor's
        // terminate reaches it. The printed address is what the constructor waits for before
        // anyone connects.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile",
                                      QString::fromStdString("--address=" + address_), "--print-address=1"});
        // The daemon prints its address once it listens.
        started_ =
            daemon_.waitForStarted(10000) && processEventsUntil([this] { return daemon_.canReadLine(); }, 30);
    }
    // The named connection is dropped before its daemon ends. Waiting for the daemon matters
    // because `folder_`, which holds the socket, is removed right after.
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("fake-file-manager");
        daemon_.terminate();
        daemon_.waitForFinished(10000);
    }
    bool started() const { return started_; }
    const std::string& address() const { return address_; }

private:
    TempDir folder_;
    std::string address_;
    QProcess daemon_;
    bool started_ = false;
};

// The file managers' interface, answering ShowItems and writing down what it was asked.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override {
        return R"(<interface name="org.freedesktop.FileManager1"><method name="ShowItems">)"
               R"(<arg type="as" direction="in"/><arg type="s" direction="in"/></method></interface>)";
    }
    // Each message gets an empty reply and counts as handled, so the caller never waits for a
    // timeout. `calls` records every member name, but `uris` changes only for a ShowItems with
    // both arguments.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back(message.member());
        if (message.member() == "ShowItems" && message.arguments().size() == 2)
            uris = message.arguments().at(0).toStringList();
        connection.send(message.createReply());
        return true;
    }

    std::vector<QString> calls;
    QStringList uris;
};

struct Outcome {
    std::optional<RevealWay> way;
    std::vector<fs::path> opened;
};

// Reveals `file` on `bus` and waits until it is told how it went.
Outcome reveal(const fs::path& file, const std::string& bus) {
    Outcome outcome;
    revealFile(file, {.busAddress = bus,
                      .openFolder =
                          [&](const fs::path& folder) {
                              outcome.opened.push_back(folder);
                              return true;
                          },
                      .done = [&](RevealWay way) { outcome.way = way; }});
    // `done` may come later through the event loop. If it never comes, `way` stays empty and
    // compares unequal to any RevealWay, so the caller's expectation fails.
    processEventsUntil([&] { return outcome.way.has_value(); }, 30);
    return outcome;
}

TEST(RevealFile, AFileManagerOnTheBusShowsTheFileSelected) {
    qtApp();
    PrivateBus bus;
    ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
    QDBusConnection fake =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "fake-file-manager");
    ASSERT_TRUE(fake.isConnected());
    FakeFileManager manager;
    // The object is registered before the name is claimed, so whoever sees the name owned also
    // finds the object behind it.
    ASSERT_TRUE(fake.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
    ASSERT_TRUE(fake.registerService("org.freedesktop.FileManager1"));

    TempDir films;
    const fs::path file = films / "Felce 1-time-lapse.mp4";
    std::ofstream(file) << "film";
    const Outcome outcome = reveal(file, bus.address());
    EXPECT_EQ(outcome.way, RevealWay::fileManager);
    EXPECT_TRUE(outcome.opened.empty());
    ASSERT_EQ(manager.calls, std::vector<QString>{"ShowItems"});
    // One file URL, its blank escaped.
    EXPECT_EQ(manager.uris, QStringList{"file://" + QString::fromStdString(films.path().string()) +
                                        "/Felce%201-time-lapse.mp4"});
    // `manager` is destroyed before `fake` and `bus`, so the connection has to let go of it while
    // it still exists.
    fake.unregisterObject("/org/freedesktop/FileManager1");
}

TEST(RevealFile, WithoutAFileManagerOrABusTheFolderOpens) {
    qtApp();
    TempDir films;
    // The picture is never created; only its path is needed to find the folder to open.
    const fs::path file = films / "foto.png";
    {
        // A bus where nobody owns the file managers' name.
        PrivateBus bus;
        ASSERT_TRUE(bus.started());
        const Outcome outcome = reveal(file, bus.address());
        EXPECT_EQ(outcome.way, RevealWay::folder);
        EXPECT_EQ(outcome.opened, std::vector<fs::path>{films.path()});
    }
    // An address with no bus behind it.
    const Outcome outcome = reveal(file, "unix:path=" + (films / "no-bus").string());
    EXPECT_EQ(outcome.way, RevealWay::folder);
    EXPECT_EQ(outcome.opened, std::vector<fs::path>{films.path()});
}

}  // namespace
}  // namespace verdany::test
