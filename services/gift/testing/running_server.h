#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "gift/gift_config.h"
#include "gift/gift_server.h"
#include "gift/testing/test_certificates.h"

namespace verdany {

// A configuration for a test server: loopback, any free port, HTTPS with `certificates`, spool mail,
// everything in `folder`.
GiftConfig testConfig(const std::filesystem::path& folder, const TestCertificates& certificates);

// The service running in this process on its own thread, from construction to destruction.
class RunningServer {
public:
    RunningServer(const GiftConfig& config, GiftServerParts parts = {});
    ~RunningServer();

    int port() const { return port_; }

private:
    GiftServer server_;
    int port_ = 0;
    std::thread thread_;
};

// A client of the service on loopback that verifies its certificate against `authority`.
std::unique_ptr<httplib::SSLClient> serviceClient(int port, const std::filesystem::path& authority);

// Signs `address` in through the two account requests and the mail in `spool`: its credential, or an
// empty text when a step failed.
std::string signIn(httplib::SSLClient& client, const std::filesystem::path& spool,
                   const std::string& address);

// The "Authorization" header of a credential.
httplib::Headers authorization(const std::string& credential);

}  // namespace verdany
