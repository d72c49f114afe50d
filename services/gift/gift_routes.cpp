/*
 * Turns HTTP requests into calls on the desk and the accounts, and their answers into JSON or a
 * streamed package. Before routing, the head check may refuse a request; the gift and plant
 * handlers then ask for the account before they touch the body. Small bodies are gathered in
 * memory up to 64 KiB, while a gift's package is passed on piece by piece. A refusal travels as an
 * `Answer` in a variant, so that a handler ends at the first one. Where the body may still be
 * unread, the refusal also closes the connection.
 */
#include "gift/gift_routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/log.h"

namespace verdany {
namespace {

// The most a JSON body may hold: 500 plant ids of 64 bytes with their quotes and commas fit well.
constexpr size_t kSmallBodyLimit = 64 * 1024;

// An error must not be kept by a cache and replayed once its cause is gone, and HTTP wants a 401
// to name its authentication scheme.
void put(httplib::Response& response, const Answer& answer) {
    response.status = answer.status;
    if (answer.status >= 400) response.set_header("Cache-Control", "no-store");
    if (answer.status == 401) response.set_header("WWW-Authenticate", "Verdany");
    // By default `dump` throws on text that is not valid UTF-8; with `replace` the bad bytes
    // become the replacement character and the answer still goes out.
    response.set_content(answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json");
}

// A body that is not read to its end leaves the connection unusable; saying so lets the client know.
void refuseBody(httplib::Response& response, const Answer& answer) {
    put(response, answer);
    response.set_header("Connection", "close");
}

// Tells a missing header (nothing) from an empty one (an empty string). `repeated` is only ever
// raised, so one flag can gather the result of several calls: a header sent twice gives its first
// value and leaves the flag true.
std::optional<std::string> single(const httplib::Request& request, const char* name, bool& repeated) {
    const size_t count = request.get_header_value_count(name);
    if (count > 1) repeated = true;
    if (count == 0) return std::nullopt;
    return request.get_header_value(name);
}

// Used by both `earlyAnswer` and `send`, so that the desk judges the same facts before and after
// "100 Continue". The values are passed on as they were sent.
SendHeaders sendHeaders(const httplib::Request& request) {
    SendHeaders headers;
    headers.plant = single(request, "X-Verdany-Pianta", headers.repeated);
    headers.to = single(request, "X-Verdany-A", headers.repeated);
    headers.message = single(request, "X-Verdany-Messaggio", headers.repeated);
    headers.name = single(request, "X-Verdany-Nome", headers.repeated);
    headers.species = single(request, "X-Verdany-Specie", headers.repeated);
    headers.language = single(request, "X-Verdany-Lingua", headers.repeated);
    headers.contentType = single(request, "Content-Type", headers.repeated);
    // Assigned only when the header is there, so that a missing length leaves the field's own
    // default instead of a converted number.
    if (request.has_header("Content-Length")) {
        headers.contentLength = request.get_header_value<uint64_t>("Content-Length");
    }
    return headers;
}

// The whole of a small body, or the answer that refuses it: 413 past the limit, 400 when it breaks off.
std::variant<std::string, Answer> smallBody(const httplib::Request& request,
                                            const httplib::ContentReader& reader) {
    // A declared length lets the refusal go out before a byte is read; exactly 65536 still passes.
    // The header may be missing, as with a chunked body, so the receiver below counts as well.
    if (request.has_header("Content-Length") &&
        request.get_header_value<uint64_t>("Content-Length") > kSmallBodyLimit) {
        return refusal(413);
    }
    std::string text;
    bool tooLarge = false;
    const bool whole = reader([&](const char* data, size_t size) {
        // Written as a subtraction because `text` never grows past the limit, so it cannot wrap,
        // while adding `size` could. With 60000 bytes held, a piece of 5536 fits and one of 5537
        // does not.
        if (size > kSmallBodyLimit - text.size()) {
            tooLarge = true;
            return false;
        }
        text.append(data, size);
        return true;
    });
    // Tested before `whole`: stopping the receiver also makes the reader report failure, and the
    // 413 would otherwise come out as a 400.
    if (tooLarge) return refusal(413);
    if (!whole) return refusal(400);
    return text;
}

}  // namespace

// The desk and the accounts are kept by reference and must outlive this object; the rules are
// copied.
GiftRoutes::GiftRoutes(GiftDesk& desk, Accounts& accounts, HeadRules rules)
    : desk_(desk), accounts_(accounts), rules_(rules) {}

void GiftRoutes::install(httplib::Server& server) {
    // `Unhandled` lets the library go on to the routes; `Handled` ends the request with the
    // response filled here, its body unread.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        const auto refused = headRefusal(request.method, request.path, request.headers, rules_);
        if (!refused) return httplib::Server::HandlerResponse::Unhandled;
        refuseBody(response, refusal(*refused));
        return httplib::Server::HandlerResponse::Handled;
    });
    // The returned status decides: 100 asks the client for the body, and the refusals of
    // `earlyAnswer` end the request with the response it has filled.
    server.set_expect_100_continue_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return earlyAnswer(request, response);
        });
    // The reason goes to the log alone and the client gets a plain 500. The body may be half read
    // when a handler throws, so the connection is closed.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            // Stays as it is when the pointer is null, which may not be rethrown, or when what was
            // thrown is not a `std::exception`.
            std::string what = "sconosciuto";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& failure) {
                what = failure.what();
            } catch (...) {
            }
            log("servizio regali: richiesta non riuscita (" + what + ")");
            refuseBody(response, refusal(500));
        });
    using Reading =
        std::function<void(const httplib::Request&, httplib::Response&, const httplib::ContentReader&)>;
    // The library hands a POST without a body to a plain handler; it gets a reader of nothing.
    auto post = [&server](const char* pattern, Reading reading) {
        // Each registered handler holds its own copy of `reading`, which outlives this call;
        // `server` is captured by reference because `post` is used only during `install`.
        server.Post(pattern,
                    [reading](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& body) { reading(request, response, body); });
        server.Post(pattern, [reading](const httplib::Request& request, httplib::Response& response) {
            // Reports success without delivering anything, so `smallBody` gives an empty text
            // rather than the 400 of a body that broke off.
            const httplib::ContentReader nothing(
                [](const httplib::ContentReceiver&) { return true; },
                [](const httplib::MultipartContentHeader&, const httplib::ContentReceiver&) { return true; });
            reading(request, response, nothing);
        });
    };
    server.Get("/api/gift/pending", [this](const httplib::Request& request, httplib::Response& response) {
        pending(request, response);
    });
    // The group becomes `matches[1]`, the gift's code; it excludes slashes, so the desk never gets
    // a code that spans path segments.
    server.Get(R"(/api/gift/([^/]+)/plant)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   download(request, response);
               });
    post("/api/gift/send",
         [this](const auto& request, auto& response, const auto& body) { send(request, response, body); });
    post(R"(/api/gift/([^/]+)/taken)",
         [this](const auto& request, auto& response, const auto& body) { taken(request, response, body); });
    post("/api/plants/check",
         [this](const auto& request, auto& response, const auto& body) { copies(request, response, body); });
    // This request and the next ask for no account, since they are the way to a credential.
    post("/api/account/signin", [this](const auto& request, auto& response, const auto& reader) {
        auto body = smallBody(request, reader);
        if (auto* refused = std::get_if<Answer>(&body)) return refuseBody(response, *refused);
        put(response, accounts_.signIn(std::get<std::string>(body)));
    });
    post("/api/account/token", [this](const auto& request, auto& response, const auto& reader) {
        auto body = smallBody(request, reader);
        if (auto* refused = std::get_if<Answer>(&body)) return refuseBody(response, *refused);
        put(response, accounts_.redeem(std::get<std::string>(body)));
    });
}

// When nothing comes back the 401 is already written, so callers just return. A missing header
// reaches `authenticate` as an empty string. The connection closes because callers ask before they
// read the body.
std::optional<std::string> GiftRoutes::account(const httplib::Request& request, httplib::Response& response) {
    auto owner = accounts_.authenticate(request.get_header_value("Authorization"));
    if (!owner) refuseBody(response, refusal(401));
    return owner;
}

// A client that waits for "100 Continue" before its body is refused before it sends a byte of it.
int GiftRoutes::earlyAnswer(const httplib::Request& request, httplib::Response& response) {
    // Other paths are let through; their handlers make their own checks and hold their bodies to
    // the small limit.
    if (request.path != "/api/gift/send") return 100;
    const auto owner = account(request, response);
    if (!owner) return 401;
    // Only the verdict counts here. The plan is dropped, and `send` makes its own when the body
    // comes.
    auto plan = desk_.planSend(*owner, sendHeaders(request));
    if (auto* refused = std::get_if<Answer>(&plan)) {
        refuseBody(response, *refused);
        return refused->status;
    }
    return 100;
}

void GiftRoutes::pending(const httplib::Request& request, httplib::Response& response) {
    const auto owner = account(request, response);
    if (owner) put(response, desk_.pending(*owner));
}

void GiftRoutes::send(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& body) {
    const auto owner = account(request, response);
    if (!owner) return;
    // Planned again even after an early 100, because a client need not wait for one and the state
    // may have changed in between.
    auto plan = desk_.planSend(*owner, sendHeaders(request));
    if (auto* refused = std::get_if<Answer>(&plan)) return refuseBody(response, *refused);
    // Joins the desk's reader to the library's: when `piece` returns false the library stops
    // reading, and that failure comes back to the desk as the result of `body`.
    const Answer answer = desk_.send(std::get<SendPlan>(std::move(plan)), [&](const BodyPiece& piece) {
        return body([&](const char* data, size_t size) { return piece(data, size); });
    });
    // Any other answer may have come with part of the package unread, so only a 200 keeps the
    // connection open.
    if (answer.status == 200) return put(response, answer);
    refuseBody(response, answer);
}

void GiftRoutes::download(const httplib::Request& request, httplib::Response& response) {
    const auto owner = account(request, response);
    if (!owner) return;
    auto found = desk_.package(*owner, request.matches[1].str());
    // Plain `put` is enough here, since a GET normally leaves no body behind on the connection.
    if (auto* refused = std::get_if<Answer>(&found)) return put(response, *refused);
    const int fd = ::open(std::get<std::filesystem::path>(found).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    // The size is taken from the open descriptor, not from the path, so it belongs to the very
    // file that is sent. `fstat` is skipped when the open failed.
    if (fd < 0 || ::fstat(fd, &facts) != 0) {
        if (fd >= 0) ::close(fd);
        log("servizio regali: pacchetto di un regalo in attesa non leggibile");
        return put(response, refusal(500));
    }
    // The file is read piece by piece as the client takes it; the open descriptor keeps the whole package
    // readable even if the gift is picked up meanwhile.
    auto file = std::shared_ptr<int>(new int(fd), [](int* held) {
        ::close(*held);
        delete held;
    });
    response.set_header("Cache-Control", "no-store");
    // The provider runs after this method has returned, so it holds a copy of `file`; the
    // descriptor closes when the last copy goes, also when the client leaves early.
    response.set_content_provider(static_cast<size_t>(facts.st_size), "application/zip",
                                  [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                      char buffer[64 * 1024];
                                      // Reads at the offset the library asks for, at most 64 KiB a
                                      // call: a package of 150000 bytes goes out as 65536, 65536
                                      // and 18928 when no read comes up short.
                                      const ssize_t got =
                                          ::pread(*file, buffer, std::min(length, sizeof buffer),
                                                  static_cast<off_t>(offset));
                                      // An error or an early end of file can only break the
                                      // transfer off, because the full length has already been
                                      // announced.
                                      if (got <= 0) return false;
                                      return sink.write(buffer, static_cast<size_t>(got));
                                  });
}

void GiftRoutes::taken(const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader) {
    const auto owner = account(request, response);
    if (!owner) return;
    // The content is not used, but reading it leaves the connection ready for the next request.
    auto body = smallBody(request, reader);
    if (auto* refused = std::get_if<Answer>(&body)) return refuseBody(response, *refused);
    put(response, desk_.taken(*owner, request.matches[1].str()));
}

void GiftRoutes::copies(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader) {
    const auto owner = account(request, response);
    if (!owner) return;
    auto body = smallBody(request, reader);
    if (auto* refused = std::get_if<Answer>(&body)) return refuseBody(response, *refused);
    // The text is handed over unparsed; a malformed list is the desk's to answer.
    put(response, desk_.copies(*owner, std::get<std::string>(body)));
}

}  // namespace verdany
