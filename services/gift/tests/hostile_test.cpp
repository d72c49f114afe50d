#include <poll.h>

#include <chrono>
#include <thread>

#include "gift/testing/raw_tls.h"
#include "wire_fixture.h"

namespace verdany {
namespace {

constexpr size_t kLimit = 67108864;

// The service with its own limits, for the uploads at and past the limit.
class GiftLimitTest : public WireTest {
protected:
    void SetUp() override {
        WireTest::SetUp();
        anna_ = account("anna@example.com");
    }

    // The head of a send request of Anna's, up to and without the blank line that ends it.
    std::string sendHead(const std::string& plant) const {
        return "POST /api/gift/send HTTP/1.1\r\nHost: localhost\r\nAuthorization: Verdany " + anna_ +
               "\r\nX-Verdany-Pianta: " + plant +
               "\r\nX-Verdany-A: bruno@example.com\r\nX-Verdany-Specie: ficus\r\nContent-Type: "
               "application/zip\r\n";
    }

    // The service still answers a plain request, and no hostile send left a gift behind.
    void expectUnharmed() {
        const std::string bruno = account("bruno@example.com");
        EXPECT_TRUE(pending(bruno).empty());
        EXPECT_EQ(get(anna_, "/api/gift/pending")->status, 200);
    }

    std::string anna_;
};

// Shorter limits of time, so that silent and slow clients are seen to be cut off within the test.
class GiftHostileTest : public GiftLimitTest {
protected:
    void SetUp() override {
        ConnectionLimits limits;
        limits.idleMillis = 3000;
        limits.headMillis = 5000;
        limits.keepAliveMillis = 1000;
        start({.limits = limits});
        anna_ = account("anna@example.com");
    }
};

TEST_F(GiftLimitTest, APackageOfExactly64MiBIsTakenAndServedBackByteForByte) {
    SendRequest request;
    request.body.assign(kLimit, 'z');
    request.body[0] = 'P';
    request.body[kLimit - 1] = 'K';
    const auto sent = send(anna_, request);
    ASSERT_TRUE(sent) << httplib::to_string(sent.error());
    ASSERT_EQ(sent->status, 200);
    const std::string bruno = account("bruno@example.com");
    const std::string code = nlohmann::json::parse(sent->body).at("codice");
    const auto package = get(bruno, "/api/gift/" + code + "/plant");
    ASSERT_TRUE(package && package->status == 200);
    EXPECT_TRUE(package->body == request.body);
}

TEST_F(GiftLimitTest, OneByteMoreIsRefusedBeforeOrWhileItStreams) {
    {
        // Declared: refused on the head alone, before a byte of the body.
        RawTls raw(port(), certificates().authority);
        ASSERT_TRUE(
            raw.send(sendHead("declared") + "Content-Length: " + std::to_string(kLimit + 1) + "\r\n\r\n"));
        EXPECT_EQ(replyStatus(raw.receive()), 413);
    }
    {
        // The same with "Expect: 100-continue", as libcurl sends it: no "100 Continue" comes first.
        RawTls raw(port(), certificates().authority);
        ASSERT_TRUE(raw.send(sendHead("expecting") + "Expect: 100-continue\r\nContent-Length: " +
                             std::to_string(kLimit + 1) + "\r\n\r\n"));
        EXPECT_EQ(replyStatus(raw.receive()), 413);
    }
    {
        // Chunked: found at the byte past the limit.
        RawTls raw(port(), certificates().authority);
        ASSERT_TRUE(raw.send(sendHead("chunked") + "Transfer-Encoding: chunked\r\n\r\n"));
        const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
        for (size_t sent = 0; sent < kLimit; sent += 0x100000) ASSERT_TRUE(raw.send(chunk));
        ASSERT_TRUE(raw.send("1\r\ny\r\n0\r\n\r\n"));
        EXPECT_EQ(replyStatus(raw.receive()), 413);
    }
    expectUnharmed();
}

TEST_F(GiftHostileTest, HostileRequestsAreEachRefusedWithAStatus) {
    const std::string endless(40000, 'a');
    std::string manyHeaders;
    for (int i = 0; i < 60; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": x\r\n";
    std::string tinyHeaders;
    for (int i = 0; i < 5000; ++i) tinyHeaders += "A: b\r\n";
    struct Row {
        const char* name;
        std::string request;
        int status;
    };
    const Row rows[] = {
        {"a header line of 40 kB",
         "GET /api/gift/pending HTTP/1.1\r\nHost: x\r\nX-Long: " + endless + "\r\n\r\n", 400},
        {"a header line that never ends", "GET /api/gift/pending HTTP/1.1\r\nX-Long: " + endless, 400},
        {"60 headers", "GET /api/gift/pending HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", 431},
        {"5000 tiny headers", "GET /api/gift/pending HTTP/1.1\r\nHost: x\r\n" + tinyHeaders + "\r\n", 431},
        {"10000 tiny headers",
         "GET /api/gift/pending HTTP/1.1\r\nHost: x\r\n" + tinyHeaders + tinyHeaders + "\r\n", 400},
        {"a request line of 20 kB",
         "GET /api/gift/" + endless.substr(20000) + "/plant HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"a request line of 40 kB", "GET /api/gift/" + endless + "/plant HTTP/1.1\r\nHost: x\r\n\r\n", 431},
        {"a chunk size that is not hex",
         sendHead("badchunk") + "Transfer-Encoding: chunked\r\n\r\nZZ\r\nabc\r\n", 400},
        {"a chunk size past 64 bits",
         sendHead("hugechunk") + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\nabc\r\n", 400},
        {"a chunk cut off", sendHead("cutchunk") + "Transfer-Encoding: chunked\r\n\r\n10\r\nabc", 400},
        {"a chunk of 128 MiB announced, then silence",
         sendHead("bigchunk") + "Transfer-Encoding: chunked\r\n\r\n8000000\r\n" + std::string(100000, 'x'),
         400},
        {"two lengths", sendHead("twolengths") + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"a length and chunks",
         sendHead("smuggle") + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"a gzip body", sendHead("zipped") + "Content-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", 415},
        {"a body shorter than its length", sendHead("short") + "Content-Length: 100\r\n\r\nabc", 400},
        {"a path upward", "GET /api/gift/../../regali.sqlite HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"an encoded path upward", "GET /api/gift/%2e%2e%2f%2e%2e%2fetc/plant HTTP/1.1\r\nHost: x\r\n\r\n",
         404},
        {"a NUL in the path", "GET /api/gift/pending%00.zip HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"a method nobody uses", "BREW /api/gift/pending HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"not HTTP at all", "\x16\x03\x01 hello\r\n\r\n", 400},
    };
    for (const Row& row : rows) {
        RawTls raw(port(), certificates().authority);
        raw.send(row.request);
        const std::string reply = raw.receive(5000);
        EXPECT_EQ(replyStatus(reply), row.status) << row.name << ": " << reply.substr(0, 60);
    }
    expectUnharmed();
}

TEST_F(GiftLimitTest, ABodyThatNeverEndsIsCutOffAtTheLimit) {
    RawTls raw(port(), certificates().authority);
    ASSERT_TRUE(raw.send(sendHead("endless") + "Transfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
    std::string reply;
    for (int i = 0; i < 200 && reply.empty(); ++i) {
        if (!raw.send(chunk)) break;
        reply = raw.receive(0);
    }
    if (reply.empty()) reply = raw.receive();
    EXPECT_EQ(replyStatus(reply), 413) << reply;
    expectUnharmed();
}

TEST_F(GiftHostileTest, SlowClientsAreCutOff) {
    using Clock = std::chrono::steady_clock;
    {
        // Silent after the first line: cut off after three seconds of silence.
        RawTls raw(port(), certificates().authority);
        raw.send("GET /api/gift/pending HTTP/1.1\r\n");
        EXPECT_TRUE(raw.closedWithin(20000));
    }
    {
        // A byte every 300 ms is never three seconds of silence, but the whole head may take only five: the
        // connection ends long before the 30 s that the head would take to dribble in.
        RawTls raw(port(), certificates().authority);
        const std::string head =
            "GET /api/gift/pending HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + std::string(100, 'a');
        const auto start = Clock::now();
        bool cut = false;
        for (char c : head) {
            if ((cut = !raw.send(std::string(1, c)) || raw.closedWithin(300))) break;
        }
        EXPECT_TRUE(cut);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(25));
    }
    expectUnharmed();
}

}  // namespace
}  // namespace verdany
