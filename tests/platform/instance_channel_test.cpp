/*
 * Checks how a second start hands its links to the copy already running. The first tests cover the
 * text format, the trimming of a request to its limits and the choice of socket path, with no
 * connection made. The fixture's tests then use a real socket: a forward blocks in a helper thread
 * while the test's own thread runs the Qt events that let the channel answer. The last two tests
 * lower the process's descriptor limit, which is shared by everything in it, and restore it before
 * they finish.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <QLocalSocket>

#include "platform/instance_channel.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

TEST(InstanceChannelTest, RequestsTravelWholeAndNothingElseDecodes) {
    const StartRequest plain;
    const StartRequest twoLinks{.links = {"verdany://gift?c=abc", "verdany://gift?c=d%20e&x=1"}};
    // The text is pinned byte for byte: a header with the format number, one line per link in
    // order, then the closing line. Links travel as they are, with "%20" and "&" untouched.
    EXPECT_EQ(encodeStartRequest(twoLinks),
              "verdany-avvio 1\nlink verdany://gift?c=abc\nlink verdany://gift?c=d%20e&x=1\nfine\n");
    EXPECT_EQ(decodeStartRequest(encodeStartRequest(plain)), plain);
    EXPECT_EQ(decodeStartRequest(encodeStartRequest(twoLinks)), twoLinks);

    const std::string longLink(StartRequestLimits::maxLinkBytes + 1, 'a');
    std::string manyLinks = "verdany-avvio 1\n";
    // The loop runs up to and including maxLinks, which makes one link too many.
    for (size_t i = 0; i <= StartRequestLimits::maxLinks; ++i) manyLinks += "link x\n";
    manyLinks += "fine\n";
    struct Case {
        const char* name;
        std::string message;
    };
    // The closing line is what tells a whole request from one cut short, so a message without it
    // is refused, and so is one that goes on after it.
    const Case refused[] = {
        {"empty", ""},
        {"another format", "verdany-avvio 2\nfine\n"},
        {"no closing line", "verdany-avvio 1\nlink verdany://gift\n"},
        {"bytes after the closing line", "verdany-avvio 1\nfine\nlink x\n"},
        {"an unknown line", "verdany-avvio 1\napri tutto\nfine\n"},
        {"an empty link", "verdany-avvio 1\nlink \nfine\n"},
        {"a control character in a link", "verdany-avvio 1\nlink a\rb\nfine\n"},
        {"a link past its limit", "verdany-avvio 1\nlink " + longLink + "\nfine\n"},
        {"too many links", manyLinks},
        {"past the size limit", std::string(StartRequestLimits::maxBytes + 1, 'v')},
    };
    for (const Case& c : refused) EXPECT_FALSE(decodeStartRequest(c.message)) << c.name;
}

// A start sends what keeps within the running copy's limits and names the rest, rather than having the
// whole request dropped on the other side.
TEST(InstanceChannelTest, AStartSendsTheLinksWithinTheLimitsAndNamesTheRest) {
    const std::string longest(StartRequestLimits::maxLinkBytes, 'a');
    const std::string tooLong(StartRequestLimits::maxLinkBytes + 1, 'b');
    std::vector<std::string> seventy;
    for (int i = 0; i < 70; ++i) seventy.push_back("verdany://gift?c=" + std::to_string(i));
    // Each link costs 5 + 4096 + 1 = 4102 bytes as a line, and the header and closing line add 21.
    // Fifteen links make 61551 bytes, while sixteen would make 65653, past 65536, so five of the
    // twenty are refused.
    std::vector<std::string> large(20, longest);
    struct Case {
        const char* name;
        std::vector<std::string> links;
        size_t sent;
        std::vector<std::string> reasons;
    };
    // There is one reason for each refused link, in order: seventy links against a limit of 64
    // give the same reason six times.
    const Case cases[] = {
        {"a plain start", {}, 0, {}},
        {"a link at its limit", {longest}, 1, {}},
        {"a link past its limit", {"verdany://gift?c=abc", tooLong}, 1, {"oltre 4096 byte"}},
        {"a control character", {"verdany://gift?c=a\x1b[2J"}, 0, {"caratteri di controllo"}},
        {"an empty link", {""}, 0, {"link vuoto"}},
        {"more than 64 links", seventy, 64, std::vector<std::string>(6, "oltre 64 link")},
        {"more bytes than a request holds", large, 15,
         std::vector<std::string>(5, "la richiesta passerebbe i 65536 byte")},
    };
    for (const Case& c : cases) {
        const FittedRequest fitted = fitStartRequest({.links = c.links});
        EXPECT_EQ(fitted.request.links.size(), c.sent) << c.name;
        std::vector<std::string> reasons;
        for (const auto& refused : fitted.refused) reasons.push_back(refused.reason);
        EXPECT_EQ(reasons, c.reasons) << c.name;
        // Decoding what was fitted ties the two sides together: if the sender's limits were looser
        // than the receiver's, this would fail.
        EXPECT_EQ(decodeStartRequest(encodeStartRequest(fitted.request)), fitted.request)
            << c.name << ": what is sent is accepted";
    }
}

TEST(InstanceChannelTest, TheSocketLivesInTheRuntimeFolderElseBesideTheLock) {
    test::TempDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned. After that, saved
    // only tells whether the variable was set.
    const std::string runtime = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    const std::filesystem::path a = InstanceChannel::socketFor("/home/a/.local/share/Verdany/.aperta");
    const std::filesystem::path b = InstanceChannel::socketFor("/home/b/.local/share/Verdany/.aperta");
    EXPECT_EQ(a.parent_path(), dir.path());
    EXPECT_EQ(a.filename().string().substr(0, 8), "verdany-");
    EXPECT_NE(a, b);
    // The path is normalised before the name is derived, so two spellings of one lock lead to the
    // same socket.
    EXPECT_EQ(a, InstanceChannel::socketFor("/home/a/.local/share/Verdany/../Verdany/.aperta"));
    // A relative runtime folder is ignored, and the socket's name becomes the lock's own path with
    // ".socket" added.
    setenv("XDG_RUNTIME_DIR", "relativa", 1);
    EXPECT_EQ(InstanceChannel::socketFor("/home/a/Verdany/.aperta"), "/home/a/Verdany/.aperta.socket");
    if (saved) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    } else {
        // A variable that was not set before is removed, not left empty, since later tests in the
        // process share the environment.
        unsetenv("XDG_RUNTIME_DIR");
    }
}

class InstanceChannelLinkTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }

    // Forwards from another thread, as another process would, while this one serves the channel.
    std::string forwardServing(const StartRequest& request, ForwardOptions options = {}) {
        std::string problem;
        bool done = false;
        std::thread sender([&] {
            problem = InstanceChannel::forward(socket_, request, options);
            done = true;
        });
        // Joining at once would block the very thread that has to answer. Events run until the
        // forward returns, for at most 15 seconds, and the join comes after.
        test::processEventsUntil([&] { return done; }, 15);
        sender.join();
        return problem;
    }

    test::TempDir dir_;
    // Declared after dir_, which its initialiser uses. The short name leaves most of the limited
    // length of a Unix socket path to the folder.
    std::filesystem::path socket_ = dir_ / "s";
};

TEST_F(InstanceChannelLinkTest, ARequestReachesTheListeningCopyAndIsAcknowledged) {
    // A socket that a dead copy left behind is replaced.
    std::ofstream(socket_) << "rimasto";
    InstanceChannel channel;
    std::vector<StartRequest> received;
    ASSERT_TRUE(channel.listen(socket_, [&](StartRequest request) {
        received.push_back(std::move(request));
    })) << channel.problem();
    ASSERT_TRUE(channel.listening());
    struct stat info {};
    ASSERT_EQ(::stat(socket_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 077 picks out the group and other bits, all of which must be clear.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the user's alone";

    const StartRequest link{.links = {"verdany://gift?c=abc"}};
    EXPECT_EQ(forwardServing(link), "");
    // A start with no links is still a request: it is acknowledged and reaches the callback as an
    // empty one.
    EXPECT_EQ(forwardServing({}), "");
    // An acknowledgement alone does not show that the callback has run, so the count is waited
    // for.
    ASSERT_TRUE(test::processEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], link);
    EXPECT_EQ(received[1], StartRequest{});
}

TEST_F(InstanceChannelLinkTest, WithoutAListenerTheForwardFailsAndSaysWhy) {
    // Nothing has been created at the path yet. The second forward below finds what a closed
    // channel leaves behind, and both must return a reason.
    EXPECT_NE(InstanceChannel::forward(socket_, {}, {.timeoutMs = 500}), "");
    {
        InstanceChannel gone;
        ASSERT_TRUE(gone.listen(socket_, [](StartRequest) {}));
    }
    EXPECT_NE(InstanceChannel::forward(socket_, {}, {.timeoutMs = 500}), "");
}

TEST_F(InstanceChannelLinkTest, AMessageThatIsNoRequestIsDroppedUnanswered) {
    InstanceChannel channel;
    int received = 0;
    ASSERT_TRUE(channel.listen(socket_, [&](StartRequest) { ++received; }));
    bool done = false;
    std::string reply;
    std::thread sender([&] {
        // Created in the thread that uses it, as Qt sockets belong to their thread. That thread
        // runs no event loop, hence the blocking waitFor calls.
        QLocalSocket client;
        client.connectToServer(QString::fromStdString(socket_.string()));
        if (client.waitForConnected(2000)) {
            // The header and the closing line are valid, so only the unknown middle line can cause
            // the refusal.
            client.write("verdany-avvio 1\ncancella tutto\nfine\n");
            client.waitForBytesWritten(2000);
            while (client.waitForReadyRead(2000)) reply += client.readAll().toStdString();
        }
        done = true;
    });
    // Ten seconds outlast the client's three waits of two seconds each when no reply comes.
    test::processEventsUntil([&] { return done; }, 10);
    sender.join();
    EXPECT_EQ(reply, "");
    EXPECT_EQ(received, 0);
}

// The number of file descriptors this process has open.
int openDescriptors() {
    int count = 0;
    // The iterator holds a descriptor of its own on the folder while it counts, so the result
    // includes that one too.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Connections that send nothing, made faster than the copy drops them while descriptors are short: the
// copy keeps listening (or listens again) and a start after the flood still hands its request over.
TEST_F(InstanceChannelLinkTest, AFloodOfIdleConnectionsNeverStopsTheChannel) {
    InstanceChannel channel;
    int received = 0;
    // Timeouts of a minute keep the idle connections from expiring during the test, so the
    // connection cap and the descriptor limit do the work. The short watch interval makes recovery
    // quick to see.
    ASSERT_TRUE(channel.listen(socket_, [&](StartRequest) { ++received; },
                               {.idleMs = 60'000, .deadlineMs = 60'000, .watchMs = 100}));
    constexpr int kFlood = 100;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Both ends of every connection live in this process. The flood takes 100 descriptors, which
    // leaves about 60 for the accepted ends and everything else.
    tight.rlim_cur = static_cast<rlim_t>(openDescriptors() + kFlood + 60);
    ASSERT_LE(tight.rlim_cur, saved.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // strncpy would silently cut a longer path and connect somewhere else. The zeroed struct
    // supplies the terminator.
    ASSERT_LT(socket_.string().size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    std::vector<int> flood;
    for (int i = 0; i < kFlood; ++i) {
        // Non-blocking, because this thread also accepts: a blocking connect on a full queue would
        // wait for itself.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        flood.push_back(fd);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // The condition never holds, so events run for the whole 0.05 seconds. This lets the
        // channel accept in batches between connects.
        if (i % 10 == 9) test::processEventsUntil([] { return false; }, 0.05);
    }
    test::processEventsUntil([] { return false; }, 0.3);
    EXPECT_EQ(static_cast<int>(flood.size()), kFlood);
    // The listen call left maxConnections alone, so the default is the cap that applies.
    EXPECT_LE(channel.connections(), ChannelOptions{}.maxConnections);

    EXPECT_TRUE(test::processEventsUntil([&] { return channel.listening(); }, 5));
    // The flood is still open here and is closed only below, so the request gets through beside
    // it.
    EXPECT_EQ(forwardServing({.links = {"verdany://gift?c=abc"}}), "");
    EXPECT_TRUE(test::processEventsUntil([&] { return received == 1; }, 5));
    for (int fd : flood) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

// When descriptors run out all the same (taken by anything else in the process), the accept fails and
// Qt stops the server: once descriptors are back the copy listens again, and later starts reach it.
TEST_F(InstanceChannelLinkTest, AServerStoppedForWantOfDescriptorsListensAgain) {
    InstanceChannel channel;
    int received = 0;
    ASSERT_TRUE(channel.listen(socket_, [&](StartRequest) { ++received; }, {.watchMs = 100}));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // A small margin keeps the filling loop below short.
    tight.rlim_cur = static_cast<rlim_t>(openDescriptors() + 40);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    // Opened before the filler takes every remaining descriptor. Connecting later needs no new one
    // on this side, but accepting does.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The outcome is only stored here, so that the descriptors and the limit are restored before
    // anything is judged.
    const bool stopped = test::processEventsUntil([&] { return !channel.listening(); }, 2);
    for (int fd : filler) ::close(fd);
    ::close(client);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_TRUE(stopped) << "the accept should have failed for want of descriptors";
    // The test does not call listen again: the channel has to come back by itself, helped by the
    // 100 ms watch interval.
    EXPECT_TRUE(test::processEventsUntil([&] { return channel.listening(); }, 5));
    EXPECT_EQ(forwardServing({.links = {"verdany://gift?c=abc"}}), "");
    EXPECT_TRUE(test::processEventsUntil([&] { return received == 1; }, 5));
}

}  // namespace
}  // namespace verdany
