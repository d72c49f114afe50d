/*
 * Runs the gift service inside the test program and offers short calls that speak to it over HTTPS
 * as a client does. The suite's certificates must exist before start(), which configures the
 * server with them and gives their authority to the client. A test signs in through account(),
 * passes the credential it gets to the request helpers, and reads the answers raw or through
 * pending() and closed(). The requests share client_, so none may be made between stop() and the
 * next start().
 */
#include "wire_fixture.h"

#include <csignal>

namespace verdany {

void WireTest::SetUpTestSuite() {
    // Hostile tests write into connections the server has already closed.
    std::signal(SIGPIPE, SIG_IGN);
    // The certificates are made in this folder, so it is created before them and deleted after
    // them.
    authority_ = new TempFolder;
    certificates_ = new TestCertificates(makeTestCertificates(authority_->path()));
}

void WireTest::TearDownTestSuite() {
    delete certificates_;
    delete authority_;
    certificates_ = nullptr;
    authority_ = nullptr;
}

void WireTest::SetUp() {
    start();
}

void WireTest::TearDown() {
    stop();
}

void WireTest::start(GiftServerParts parts) {
    // This overwrites a clock that came in `parts`. The lambda reads now_ at each call, so a test
    // moves the running server's time just by adding to now_.
    parts.now = [this] { return now_.load(); };
    server_ = std::make_unique<RunningServer>(testConfig(folder_.path(), *certificates_), std::move(parts));
    client_ = serviceClient(server_->port(), certificates_->authority);
}

void WireTest::stop() {
    client_.reset();
    server_.reset();
}

std::string WireTest::account(const std::string& address) {
    const std::string credential = signIn(*client_, spool(), address);
    EXPECT_FALSE(credential.empty()) << address;
    return credential;
}

httplib::Result WireTest::send(const std::string& credential, const SendRequest& request) {
    httplib::Headers headers = authorization(credential);
    headers.emplace("X-Verdany-Pianta", request.plant);
    // A field that was reset sends no header at all, which is a different request from one with an
    // empty header.
    if (request.to) headers.emplace("X-Verdany-A", *request.to);
    if (request.message) headers.emplace("X-Verdany-Messaggio", *request.message);
    if (request.name) headers.emplace("X-Verdany-Nome", *request.name);
    if (request.species) headers.emplace("X-Verdany-Specie", *request.species);
    headers.emplace("X-Verdany-Lingua", request.language);
    return client_->Post("/api/gift/send", headers, request.body, request.contentType.c_str());
}

httplib::Result WireTest::get(const std::string& credential, const std::string& path) {
    return client_->Get(path.c_str(), authorization(credential));
}

httplib::Result WireTest::post(const std::string& credential, const std::string& path,
                               const std::string& json) {
    return client_->Post(path.c_str(), authorization(credential), json, "application/json");
}

std::vector<nlohmann::json> WireTest::pending(const std::string& credential) {
    const auto result = get(credential, "/api/gift/pending");
    EXPECT_TRUE(result && result->status == 200);
    // EXPECT only records the failure and goes on, so this return keeps the parser away from a
    // missing or refused answer.
    if (!result || result->status != 200) return {};
    const auto answer = nlohmann::json::parse(result->body);
    return answer.at("regali").get<std::vector<nlohmann::json>>();
}

std::vector<std::string> WireTest::closed(const std::string& credential,
                                          const std::vector<std::string>& plants) {
    const auto result = post(credential, "/api/plants/check", nlohmann::json{{"piante", plants}}.dump());
    EXPECT_TRUE(result && result->status == 200);
    if (!result || result->status != 200) return {};
    return nlohmann::json::parse(result->body).at("chiuse").get<std::vector<std::string>>();
}

::testing::AssertionResult refusedWith(const httplib::Result& result, int status, const std::string& errore) {
    if (!result) return ::testing::AssertionFailure() << "no answer: " << httplib::to_string(result.error());
    if (result->status != status) return ::testing::AssertionFailure() << "status " << result->status;
    // With exceptions off, a body that is not JSON becomes a discarded value, which the object
    // test below turns into an ordinary failure.
    const auto body = nlohmann::json::parse(result->body, nullptr, false);
    if (!body.is_object()) return ::testing::AssertionFailure() << "body " << result->body;
    for (const auto& [key, value] : body.items()) {
        if (!value.is_string()) return ::testing::AssertionFailure() << "not a text under " << key;
    }
    // The loop above has to come first, because value() throws when "errore" holds something other
    // than a text.
    if (body.value("errore", "") != errore) return ::testing::AssertionFailure() << "body " << result->body;
    return ::testing::AssertionSuccess();
}

}  // namespace verdany
