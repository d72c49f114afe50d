#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "gift/connection_limits.h"
#include "gift/gift_config.h"
#include "gift/gift_store.h"
#include "gift/mailer.h"

namespace verdany {

class Accounts;
class GiftDesk;
class GiftHttpServer;
class GiftRoutes;
class PackageFolder;

// What may stand in for the configured parts: the tests' clock, a store that fails, a mailer.
struct GiftServerParts {
    std::function<int64_t()> now;            // seconds since 1970; the wall clock when empty
    std::shared_ptr<GiftStore> store;        // the SQLite store in the data folder when empty
    std::shared_ptr<Mailer> mailer;          // the configured mailer when empty
    std::optional<ConnectionLimits> limits;  // `ConnectionLimits{}` when empty
};

// The whole service: owns the store, the package folder, the mailer, the requests and the HTTP server,
// and wires them. Starting sweeps away what an earlier run that was killed left half done.
class GiftServer {
public:
    // Sets everything up; throws std::runtime_error (with a reason fit for the log) when it cannot.
    explicit GiftServer(const GiftConfig& config, GiftServerParts parts = {});
    ~GiftServer();

    // Binds the configured address and port; returns the port (the one picked, for port 0).
    int bind();

    // Serves until `stop`; call after `bind`.
    void run();

    // Stops serving from any thread: the listening socket closes, connections end their current request.
    void stop();

private:
    GiftConfig config_;
    std::function<int64_t()> now_;
    std::shared_ptr<GiftStore> store_;
    std::shared_ptr<Mailer> mailer_;
    std::unique_ptr<PackageFolder> packages_;
    std::unique_ptr<GiftDesk> desk_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<GiftRoutes> routes_;
    std::unique_ptr<GiftHttpServer> http_;
};

}  // namespace verdany
