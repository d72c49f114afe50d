/*
 * Builds the service from its configuration and runs it. The constructor works from the bottom up:
 * data folder, store, packages, mailer, desk and accounts, routes and at last the HTTP server,
 * each part using those before it. Parts handed in by the caller replace the configured ones.
 * `bind` has to come before `run`, which then blocks until `stop`.
 */
#include "gift/gift_server.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "base/log.h"
#include "gift/accounts.h"
#include "gift/bounded_pool.h"
#include "gift/gift_desk.h"
#include "gift/gift_http_server.h"
#include "gift/gift_routes.h"
#include "gift/package_folder.h"
#include "gift/smtp_mailer.h"
#include "gift/spool_mailer.h"
#include "gift/sqlite_gift_store.h"

namespace verdany {
namespace {

// Leaves out the line end, so a password file may end with a newline. A file that cannot be read
// gives an empty string.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::shared_ptr<Mailer> configuredMailer(const GiftConfig& config, const std::function<int64_t()>& now) {
    if (config.mail == "spool") return std::make_shared<SpoolMailer>(config.spool, config.from, now);
    return std::make_shared<SmtpMailer>(SmtpOptions{
        .url = config.smtpUrl,
        .user = config.smtpUser,
        .password = config.smtpPasswordFile.empty() ? std::string() : firstLine(config.smtpPasswordFile),
        .from = config.from});
}

}  // namespace

GiftServer::GiftServer(const GiftConfig& config, GiftServerParts parts)
    : config_(config), now_(parts.now), store_(parts.store), mailer_(parts.mailer) {
    if (!now_) now_ = [] { return static_cast<int64_t>(std::time(nullptr)); };
    std::error_code error;
    std::filesystem::create_directories(config_.data, error);
    ::chmod(config_.data.c_str(), 0700);
    if (!store_) store_ = std::make_shared<SqliteGiftStore>(config_.data / "regali.sqlite");
    packages_ = std::make_unique<PackageFolder>(config_.data / "pacchetti");
    // Done before the HTTP server exists, so no upload can be under way whose unrecorded file
    // would be taken for a leftover.
    const int swept = packages_->sweep(store_->waitingCodes());
    if (swept > 0) log("servizio regali: " + std::to_string(swept) + " file lasciati a metà rimossi");
    if (!mailer_) mailer_ = configuredMailer(config_, now_);
    desk_ = std::make_unique<GiftDesk>(*store_, *packages_, *mailer_, now_,
                                       DeskRules{.quota = config_.sendsPerDay});
    accounts_ = std::make_unique<Accounts>(
        *store_, *mailer_, now_,
        AccountRules{.tokenSeconds = config_.signInMinutes * 60, .mailsPerHour = config_.signInMailsPerHour});
    routes_ = std::make_unique<GiftRoutes>(*desk_, *accounts_, HeadRules{});
    std::optional<GiftHttpServer::Tls> tls;
    if (!config_.plainHttp)
        tls = GiftHttpServer::Tls{.certificate = config_.certificate, .privateKey = config_.privateKey};
    http_ = std::make_unique<GiftHttpServer>(tls, parts.limits.value_or(ConnectionLimits{}));
    const auto workers = static_cast<size_t>(config_.workers);
    const auto queue = static_cast<size_t>(config_.queue);
    // The library calls this when it starts listening and deletes the pool itself, hence the bare
    // `new` and the captures by value.
    http_->new_task_queue = [workers, queue] { return new BoundedPool(workers, queue); };
    // The same limit the desk has, since its rules above change only the quota.
    http_->set_payload_max_length(DeskRules{}.packageLimit);
    routes_->install(*http_);
}

// Defined here, where the types the header only declares are complete. Members go in reverse
// order, so the HTTP server ends before the routes and the desk it calls.
GiftServer::~GiftServer() = default;

int GiftServer::bind() {
    // Both ways of binding give -1 on failure; for port 0 the system picks the port.
    const int port = config_.port == 0
                         ? http_->bind_to_any_port(config_.listen)
                         : (http_->bind_to_port(config_.listen, config_.port) ? config_.port : -1);
    if (port <= 0) throw std::runtime_error("cannot listen on port " + std::to_string(config_.port));
    if (!http_->widenBacklog(1024)) throw std::runtime_error("cannot listen with a longer backlog");
    return port;
}

void GiftServer::run() {
    http_->listen_after_bind();
}

void GiftServer::stop() {
    http_->stop();
}

}  // namespace verdany
