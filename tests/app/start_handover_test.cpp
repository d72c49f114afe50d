/*
 * Hands a start's links to a sender that only records the requests, with the log captured, and
 * compares what was sent, what was logged and whether the start should quit. A refused link must
 * not hold back a good one beside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start_handover.h"
#include "base/log.h"

namespace verdany {
namespace {

// A start whose links break the limits names what was refused and quits without the "already open"
// alert; what fits still goes.
TEST(StartHandoverTest, RefusedLinksAreNamedAndTheRestHandedOver) {
    // 17 characters of prefix and 5000 more make 5017 bytes, past the limit of 4096 that the log
    // line names.
    const std::string tooLong = "verdany://gift?c=" + std::string(5000, 'x');
    struct Row {
        const char* name;
        std::vector<std::string> links;
        size_t forwarded;  // links in the request sent; -1 for none sent
        bool quits;
    };
    const Row rows[] = {
        {"only a link past the limit", {tooLong}, size_t(-1), true},
        {"a link past the limit beside a good one", {tooLong, "verdany://gift?c=abc"}, 1, true},
        {"a plain start asks for the menu", {}, 0, true},
    };
    for (const Row& row : rows) {
        std::vector<StartRequest> sent;
        std::string logged;
        // The sink writes to a local of this round, so it is taken off again before that string
        // goes out of scope.
        setLogSink([&](const std::string& line) { logged += line + "\n"; });
        const bool quits =
            handOverStart("/nessuno", row.links, [&](const auto&, const StartRequest& request) {
                sent.push_back(request);
                return std::string();
            });
        setLogSink(nullptr);
        EXPECT_EQ(quits, row.quits) << row.name;
        // No request at all is not the same as a request without links: a plain start still sends
        // one, with 0 links.
        if (row.forwarded == size_t(-1)) {
            EXPECT_TRUE(sent.empty()) << row.name;
        } else {
            ASSERT_EQ(sent.size(), 1u) << row.name;
            EXPECT_EQ(sent[0].links.size(), row.forwarded) << row.name;
        }
        if (!row.links.empty() && row.links[0] == tooLong) {
            EXPECT_NE(logged.find("non passato alla copia aperta (oltre 4096 byte): link verdany://gift?…"),
                      std::string::npos)
                << row.name << ": " << logged;
            EXPECT_EQ(logged.find("xxxxxxxx"), std::string::npos) << "the log keeps no long link";
        }
    }
}

}  // namespace
}  // namespace verdany
