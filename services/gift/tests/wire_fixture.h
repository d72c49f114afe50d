#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gift/testing/running_server.h"
#include "gift/testing/temp_folder.h"

namespace verdany {

// One send as the client makes it; each field can be spoilt by a test row.
struct SendRequest {
    std::string plant = "k3m9tq2xza";
    std::optional<std::string> to = "bruno@example.com";
    std::optional<std::string> message;            // the header's value, already in header form
    std::optional<std::string> name = "RmljdXM=";  // "Ficus"
    std::optional<std::string> species = "ficus";
    std::string language = "it";
    std::string contentType = "application/zip";
    std::string body = std::string("PK\x03\x04", 4) + "a package, kept byte for byte";
};

// The service on loopback over TLS with a clock the test moves, and a verifying client. The CA is made
// once for the whole program; every test gets a fresh data folder and server.
class WireTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts (again) the server over the same data folder, with `parts` in place of the configured ones.
    void start(GiftServerParts parts = {});
    void stop();

    std::filesystem::path spool() const { return folder_.path() / "posta"; }
    const std::filesystem::path& data() const { return folder_.path(); }
    int port() const { return server_->port(); }
    static const TestCertificates& certificates() { return *certificates_; }

    // The credential of a new account for `address` (through the mail in the spool).
    std::string account(const std::string& address);

    httplib::Result send(const std::string& credential, const SendRequest& request);
    httplib::Result get(const std::string& credential, const std::string& path);
    httplib::Result post(const std::string& credential, const std::string& path,
                         const std::string& json = "");

    // The gifts of a pending check, which must answer 200.
    std::vector<nlohmann::json> pending(const std::string& credential);

    // The "chiuse" list of a copies check over `plants`, which must answer 200.
    std::vector<std::string> closed(const std::string& credential, const std::vector<std::string>& plants);

    std::atomic<int64_t> now_{1'800'000'000};
    std::unique_ptr<httplib::SSLClient> client_;

private:
    static inline TempFolder* authority_ = nullptr;
    static inline TestCertificates* certificates_ = nullptr;
    TempFolder folder_;
    std::unique_ptr<RunningServer> server_;
};

// Whether an answer's body is a JSON object whose values are all texts, with `errore` under "errore".
::testing::AssertionResult refusedWith(const httplib::Result& result, int status, const std::string& errore);

}  // namespace verdany
