// The gift service: serves the gift requests of the Verdany application until SIGTERM or SIGINT.
// Usage: verdany-gift-service --config <file>

#include <curl/curl.h>
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/log.h"
#include "gift/gift_config.h"
#include "gift/gift_server.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--config") != 0) {
        std::fprintf(stderr, "usage: %s --config <file>\n", argv[0]);
        return 2;
    }
    auto loaded = verdany::loadGiftConfig(argv[2], [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    if (auto* reason = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "gift service: %s\n", reason->c_str());
        return 2;
    }
    const auto& config = std::get<verdany::GiftConfig>(loaded);

    // The signals are taken by one thread of their own, so that no handler runs inside a worker.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    try {
        verdany::GiftServer server(config);
        const int port = server.bind();
        verdany::log("servizio regali: in ascolto sulla porta " + std::to_string(port) +
                     (config.plainHttp ? " (http)" : " (https)"));
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&stopping, &signal);
            verdany::log("servizio regali: fermo");
            server.stop();
        });
        server.run();
        // A stop that came from elsewhere leaves the waiter waiting: wake it.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "gift service: %s\n", failure.what());
        curl_global_cleanup();
        return 1;
    }
    curl_global_cleanup();
    return 0;
}
