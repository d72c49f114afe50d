#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gifts/gift_endpoint.h"

namespace verdany {

// One request to the gift service.
struct GiftRequest {
    enum class Method { get, post };
    Method method = Method::get;
    std::string path;  // appended to the endpoint's base
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                                 // sent when no upload is given
    std::optional<std::filesystem::path> upload;      // streamed from this file
    std::optional<std::filesystem::path> downloadTo;  // the answer's body written here, capped
    double timeout = 60;                              // seconds for the whole request
};

// How a request ended. `status` is the HTTP status, 0 when no answer came; `error` says why the request
// did not complete (no answer, time-out, a capped body), empty when it did.
struct GiftAnswer {
    int64_t status = 0;
    std::string body;
    std::string error;

    bool complete() const { return error.empty(); }
};

// The gift client's HTTP on libcurl: HTTPS with the system's or the endpoint's certificates, plain HTTP
// only where the endpoint allows it (loopback), redirects never followed, no verbose output and no
// proxy for a loopback address. Uploads stream from their file; downloads and answers stop as soon as
// their declared length or their bytes pass their cap. Each request runs on a thread of its own, the
// completion queue, where `done` runs; the destructor ends the requests still running and waits for
// them.
class GiftHttp {
public:
    // The most a downloaded package may be, as the service accepts it.
    static constexpr int64_t downloadCap = 67108864;
    // The most any other answer may be.
    static constexpr int64_t answerCap = 4 * 1024 * 1024;

    GiftHttp();
    ~GiftHttp();
    GiftHttp(const GiftHttp&) = delete;
    GiftHttp& operator=(const GiftHttp&) = delete;

    void request(const GiftEndpoint& endpoint, GiftRequest request, std::function<void(GiftAnswer)> done);

    // Runs a request on the calling thread; for the threads above and for tests.
    static GiftAnswer perform(const GiftEndpoint& endpoint, const GiftRequest& request,
                              const std::atomic<bool>& stop);

private:
    struct Running {
        std::thread thread;
        std::atomic<bool> finished = false;
    };
    // Joins the threads that have finished.
    void reap();

    std::mutex mutex_;
    std::list<std::unique_ptr<Running>> running_;
    std::atomic<bool> stop_ = false;
};

}  // namespace verdany
