/*
 * Runs the service inside the test's own process and gives tests what they need to talk to it: a
 * configuration, an HTTPS client and a complete sign-in. The sign-in asks for a mail, finds its
 * link in the spool folder and trades the token for a credential, so it must be given the folder
 * the server was configured with.
 */
#include "gift/testing/running_server.h"

#include <nlohmann/json.hpp>

#include "gift/testing/spool_reader.h"

namespace verdany {

GiftConfig testConfig(const std::filesystem::path& folder, const TestCertificates& certificates) {
    GiftConfig config;
    // Port 0 lets the system choose, so the real number comes from `bind`.
    config.port = 0;
    config.data = folder;
    config.certificate = certificates.certificate;
    config.privateKey = certificates.privateKey;
    config.spool = folder / "posta";
    config.workers = 8;
    config.queue = 64;
    return config;
}

// Members are initialized in the order the class declares them: the port is bound and known before
// the thread enters `run`, so `port()` is valid as soon as construction ends.
RunningServer::RunningServer(const GiftConfig& config, GiftServerParts parts)
    : server_(config, std::move(parts)), port_(server_.bind()), thread_([this] { server_.run(); }) {}

RunningServer::~RunningServer() {
    // Joining waits for `run` to return, so the stop has to come first.
    server_.stop();
    thread_.join();
}

std::unique_ptr<httplib::SSLClient> serviceClient(int port, const std::filesystem::path& authority) {
    auto client = std::make_unique<httplib::SSLClient>("localhost", port);
    // The name stays "localhost" for the certificate check while the connection goes to the IPv4
    // loopback, whatever the resolver would answer.
    client->set_hostname_addr_map({{"localhost", "127.0.0.1"}});
    client->set_ca_cert_path(authority.c_str());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(30, 0);
    client->set_write_timeout(30, 0);
    return client;
}

std::string signIn(httplib::SSLClient& client, const std::filesystem::path& spool,
                   const std::string& address) {
    const auto asked =
        client.Post("/api/account/signin", nlohmann::json{{"email", address}}.dump(), "application/json");
    if (!asked || asked->status != 200) return {};
    std::optional<std::string> token;
    for (const std::string& mail : spoolMails(spool)) {
        // There is no early exit: with several mails to one address, the last in file order
        // decides. The angle brackets keep a longer address from matching.
        if (mail.find("To: <" + address + ">") != std::string::npos)
            token = linkValue(mail, "verdany://account?t=");
    }
    if (!token) return {};
    const auto redeemed =
        client.Post("/api/account/token", nlohmann::json{{"token", *token}}.dump(), "application/json");
    if (!redeemed || redeemed->status != 200) return {};
    // Parsing without exceptions turns a malformed body into a value that is no object, which
    // gives an empty credential.
    const auto answer = nlohmann::json::parse(redeemed->body, nullptr, false);
    return answer.is_object() && answer.contains("credenziale") ? answer["credenziale"].get<std::string>()
                                                                : "";
}

httplib::Headers authorization(const std::string& credential) {
    return {{"Authorization", "Verdany " + credential}};
}

}  // namespace verdany
