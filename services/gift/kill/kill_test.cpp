/*
 * Kills the real service process again and again while clients upload and pick up gifts, and
 * checks after each restart that nothing was lost, duplicated or cut short. The client threads
 * write what they tried and what was confirmed into one shared ledger. An attempt is noted before
 * its request and a success after the answer, so a kill in between leaves a known doubt instead of
 * a false alarm. Each round starts the service, compares it with the ledger, sets the clients to
 * work, kills the service and joins the threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "gift/b64url.h"
#include "gift/testing/running_server.h"
#include "gift/testing/service_process.h"
#include "gift/testing/temp_folder.h"

namespace verdany {
namespace {

constexpr int kKills = 50;

// What the clients know of the gifts: every body they tried to send (by plant id), the codes the service
// accepted, and the pick-ups they tried and those it confirmed.
struct Ledger {
    // Guards the members below while client threads run; between rounds they are joined and the
    // ledger is read without it.
    std::mutex lock;
    std::map<std::string, std::string> attempted;
    std::map<std::string, std::string> accepted;  // code -> plant
    // Codes whose confirmation was sent, answered or not. After a kill such a gift may be waiting
    // or gone, and both are right.
    std::set<std::string> takenTried;
    std::set<std::string> takenConfirmed;
    std::vector<std::string> faults;

    // Takes the lock itself, so it must not be called with the lock held; `pickUp` adds to
    // `faults` directly for that reason.
    void fault(const std::string& text) {
        std::lock_guard guard(lock);
        faults.push_back(text);
    }
};

// A package body of its own for each plant: its id repeated, between 20 kB and 1 MB.
std::string bodyOf(const std::string& plant) {
    // From 20000 to 1019999 bytes, the same for the same plant within a run; a hash that leaves 5
    // gives 20005.
    const size_t size = 20000 + std::hash<std::string>{}(plant) % 1000000;
    // Zip files begin with these two letters, and the upload is declared as one.
    std::string body = "PK";
    while (body.size() < size) body += plant + ":";
    // The loop overshoots by up to one repetition; this cuts the body to the exact size.
    body.resize(size);
    return body;
}

// Short timeouts, so that a thread caught by a kill gives up within seconds and the round can join
// it.
std::unique_ptr<httplib::SSLClient> quickClient(int port, const std::filesystem::path& authority) {
    auto client = serviceClient(port, authority);
    client->set_connection_timeout(2, 0);
    client->set_read_timeout(5, 0);
    client->set_write_timeout(5, 0);
    return client;
}

void sendPlants(int port, const std::filesystem::path& authority, const std::string& credential,
                std::atomic<int>& serial, std::atomic<bool>& running, Ledger& ledger) {
    auto client = quickClient(port, authority);
    while (running) {
        // Appended, not added: GCC 12 warns falsely (-Wrestrict) on a one-letter literal plus a string.
        std::string plant = "k";
        // The counter is shared by the senders and runs on through the rounds, so no plant is sent
        // twice and a conflict would be a real fault.
        plant += std::to_string(serial++);
        const std::string body = bodyOf(plant);
        {
            std::lock_guard guard(ledger.lock);
            // Noted before the request: the service may record the gift and be killed before it
            // answers, and the next check must then know the body.
            ledger.attempted[plant] = body;
        }
        httplib::Headers headers = authorization(credential);
        headers.emplace("X-Verdany-Pianta", plant);
        headers.emplace("X-Verdany-A", "bruno@example.com");
        // The name carries the plant's id, which lets the recipient's side find the expected body
        // from the list of waiting gifts.
        headers.emplace("X-Verdany-Nome", b64url(plant));
        headers.emplace("X-Verdany-Specie", "ficus");
        const auto result = client->Post("/api/gift/send", headers, body, "application/zip");
        if (!result) continue;  // killed meanwhile: the send may or may not have been recorded
        // Ids are new and the quota is a million, so no refusal is expected here.
        if (result->status != 200) {
            ledger.fault("send answered " + std::to_string(result->status));
            continue;
        }
        const std::string code = nlohmann::json::parse(result->body).at("codice");
        std::lock_guard guard(ledger.lock);
        ledger.accepted[code] = plant;
    }
}

void pickUp(int port, const std::filesystem::path& authority, const std::string& credential,
            std::atomic<bool>& running, Ledger& ledger) {
    auto client = quickClient(port, authority);
    while (running) {
        const auto listed = client->Get("/api/gift/pending", authorization(credential));
        // Also the way out after a kill: requests fail and the loop turns until `running` is
        // false.
        if (!listed || listed->status != 200) continue;
        const auto answer = nlohmann::json::parse(listed->body);
        for (const auto& gift : answer.at("regali")) {
            const std::string code = gift.at("codice");
            const std::string plant = gift.at("nome");
            const auto package =
                client->Get(("/api/gift/" + code + "/plant").c_str(), authorization(credential));
            // No answer means that the service is probably gone, so the rest of this list is given
            // up.
            if (!package) break;
            if (package->status != 200) continue;  // picked up by the other picker meanwhile
            {
                std::lock_guard guard(ledger.lock);
                // Compared before confirming, since a confirmed gift is no longer offered for
                // another look.
                if (package->body != ledger.attempted[plant])
                    ledger.faults.push_back("partial package " + plant);
                // Must come before the request below. Otherwise a pick-up recorded just before a
                // kill would look like a lost gift.
                ledger.takenTried.insert(code);
            }
            const auto taken = client->Post(("/api/gift/" + code + "/taken").c_str(),
                                            authorization(credential), "", "text/plain");
            if (!taken) break;
            std::lock_guard guard(ledger.lock);
            // Both pickers may confirm the same gift, as the service accepts a repeated
            // confirmation; the set keeps the code once.
            if (taken->status == 200) ledger.takenConfirmed.insert(code);
        }
    }
}

// After a start: every accepted gift not yet picked up is waiting, once, with its whole package; nothing
// confirmed comes back; and the package folder holds exactly the waiting gifts' packages.
void checkAfterStart(int port, const std::filesystem::path& authority, const std::string& credential,
                     const std::filesystem::path& packages, Ledger& ledger, int round) {
    auto client = quickClient(port, authority);
    const auto listed = client->Get("/api/gift/pending", authorization(credential));
    // A failed ASSERT leaves only this function; the rounds go on.
    ASSERT_TRUE(listed && listed->status == 200) << "round " << round;
    std::set<std::string> codes;
    std::set<std::string> plants;
    const auto answer = nlohmann::json::parse(listed->body);
    for (const auto& gift : answer.at("regali")) {
        const std::string code = gift.at("codice");
        const std::string plant = gift.at("nome");
        EXPECT_TRUE(codes.insert(code).second) << "round " << round << ": code twice";
        EXPECT_TRUE(plants.insert(plant).second) << "round " << round << ": plant " << plant << " twice";
        EXPECT_EQ(ledger.takenConfirmed.count(code), 0u) << "round " << round << ": picked up, back again";
        // Stops here for an unknown plant, because the lookup below would otherwise insert an
        // empty body and compare with that.
        ASSERT_EQ(ledger.attempted.count(plant), 1u) << "round " << round << ": unknown plant " << plant;
        const auto package = client->Get(("/api/gift/" + code + "/plant").c_str(), authorization(credential));
        ASSERT_TRUE(package && package->status == 200) << "round " << round;
        // Compared inside EXPECT_TRUE so that a failure does not print two bodies of up to 1 MB.
        EXPECT_TRUE(package->body == ledger.attempted[plant])
            << "round " << round << ": package of " << plant;
    }
    for (const auto& [code, plant] : ledger.accepted) {
        // Only gifts nobody tried to confirm are certain to be waiting.
        if (!ledger.takenTried.contains(code)) {
            EXPECT_TRUE(codes.contains(code)) << "round " << round << ": lost";
        }
    }
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(packages))
        files.insert(entry.path().filename());
    std::set<std::string> expected;
    for (const auto& code : codes) expected.insert(code + ".zip");
    // Equality catches both directions: a waiting gift without its package, and a file left by a
    // broken upload or a finished pick-up.
    EXPECT_EQ(files, expected) << "round " << round;
}

TEST(GiftKillTest, FiftyKillsDuringUploadsAndPickUpsLoseNothingAndDuplicateNothing) {
    // Clients write into connections that a kill has just cut.
    std::signal(SIGPIPE, SIG_IGN);
    TempFolder folder;
    const TestCertificates certificates = makeTestCertificates(folder.path() / "ca");
    const auto data = folder.path() / "data";
    const auto config = folder.path() / "gift-service.json";
    {
        std::ofstream out(config);
        out << nlohmann::json{
            {"port", 0},
            {"data", data.string()},
            {"certificate", certificates.certificate.string()},
            {"private_key", certificates.privateKey.string()},
            {"sends_per_day", 1000000},
            {"workers",
             8}}.dump();
    }
    const auto log = folder.path() / "service.log";
    std::string anna, bruno;
    {
        // The credentials are obtained once, and this process is killed too, so every later round
        // also relies on their having survived.
        ServiceProcess service(GIFT_SERVICE_PROGRAM, config, log);
        auto client = serviceClient(service.port(), certificates.authority);
        anna = signIn(*client, data / "posta", "anna@example.com");
        bruno = signIn(*client, data / "posta", "bruno@example.com");
        ASSERT_FALSE(anna.empty() || bruno.empty());
        service.kill();
    }
    Ledger ledger;
    std::atomic<int> serial{0};
    // A fixed seed gives the same pauses on each run, though the threads still interleave
    // differently.
    std::mt19937 random(20261217);
    for (int round = 0; round < kKills; ++round) {
        ServiceProcess service(GIFT_SERVICE_PROGRAM, config, log);
        checkAfterStart(service.port(), certificates.authority, bruno, data / "pacchetti", ledger, round);
        std::atomic<bool> running{true};
        std::vector<std::thread> clients;
        for (int i = 0; i < 3; ++i) {
            clients.emplace_back(sendPlants, service.port(), certificates.authority, anna, std::ref(serial),
                                 std::ref(running), std::ref(ledger));
        }
        // Two pickers on one account compete for the same gifts, which exercises double downloads
        // and confirmations.
        for (int i = 0; i < 2; ++i) {
            clients.emplace_back(pickUp, service.port(), certificates.authority, bruno, std::ref(running),
                                 std::ref(ledger));
        }
        // Between 150 and 599 ms, so that kills fall at different points of the work.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 450));
        // Killed while the clients are still busy; clearing `running` first would let them finish
        // their requests. The join must follow before the round ends, since the threads refer to
        // its `running`.
        service.kill();
        running = false;
        for (auto& client : clients) client.join();
    }
    // One more start, to check what the last kill left; this process is then stopped in order and
    // must exit with 0.
    ServiceProcess last(GIFT_SERVICE_PROGRAM, config, log);
    checkAfterStart(last.port(), certificates.authority, bruno, data / "pacchetti", ledger, kKills);
    EXPECT_EQ(last.stop(), 0);
    // The message is evaluated only on failure, so `front` is not called on an empty list.
    EXPECT_TRUE(ledger.faults.empty()) << ledger.faults.front();
    // The kills must have come during real work, or the test proves nothing.
    EXPECT_GT(ledger.accepted.size(), 25u);
    EXPECT_GT(ledger.takenConfirmed.size(), 10u);
    std::printf("kills %d, sends tried %zu, accepted %zu, pick-ups confirmed %zu\n", kKills,
                ledger.attempted.size(), ledger.accepted.size(), ledger.takenConfirmed.size());
}

}  // namespace
}  // namespace verdany
