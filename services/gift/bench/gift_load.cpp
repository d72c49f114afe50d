// Load on the gift service over TLS on loopback: many clients checking their pending gifts, each check a
// new connection as the application makes it, while others upload 10 MB packages, for a bounded time.
// Prints the checks per second, latency percentiles and the server's memory over the run.
//
// Usage: verdany_gift_load <service program> [seconds=60] [checkers=200] [uploaders=20] [workers=64]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "gift/b64url.h"
#include "gift/testing/running_server.h"
#include "gift/testing/service_process.h"
#include "gift/testing/temp_folder.h"

namespace verdany {
namespace {

using Clock = std::chrono::steady_clock;

struct Timings {
    std::mutex lock;
    std::vector<double> millis;
    std::atomic<int> failures{0};

    void add(const std::vector<double>& some) {
        std::lock_guard guard(lock);
        millis.insert(millis.end(), some.begin(), some.end());
    }
};

// Texts joined piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of + that starts with a literal.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// The resident memory of a process in kB: now ("VmRSS") or at its peak ("VmHWM").
long memoryOf(pid_t pid, const char* field) {
    std::ifstream status(joined({"/proc/", std::to_string(pid), "/status"}));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
    }
    return 0;
}

// The CPU time a process has used so far, in seconds (user and system).
double cpuOf(pid_t pid) {
    std::ifstream stat(joined({"/proc/", std::to_string(pid), "/stat"}));
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which stands in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i) {
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void checkPending(int port, const std::filesystem::path& authority, const std::string& credential,
                  const std::atomic<bool>& running, Timings& timings) {
    std::vector<double> mine;
    // One client for the whole run keeps its TLS context, but it does not keep connections alive: every
    // check is a new connection and a full handshake, as the application's checks are.
    auto client = serviceClient(port, authority);
    while (running) {
        const auto start = Clock::now();
        const auto result = client->Get("/api/gift/pending", authorization(credential));
        const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result && result->status == 200) {
            mine.push_back(millis);
        } else {
            ++timings.failures;
        }
    }
    timings.add(mine);
}

void upload(int port, const std::filesystem::path& authority, const std::string& sender,
            const std::string& sink, const std::string& sinkAddress, int index,
            const std::atomic<bool>& running, Timings& timings) {
    const std::string body(10 * 1000 * 1000, static_cast<char>('a' + index % 26));
    std::vector<double> mine;
    auto client = serviceClient(port, authority);
    for (int serial = 0; running; ++serial) {
        httplib::Headers headers = authorization(sender);
        headers.emplace(
            "X-Verdany-Pianta",
            std::string("u").append(std::to_string(index)).append("x").append(std::to_string(serial)));
        headers.emplace("X-Verdany-A", sinkAddress);
        headers.emplace("X-Verdany-Nome", b64url("carico"));
        headers.emplace("X-Verdany-Specie", "ficus");
        const auto start = Clock::now();
        const auto result = client->Post("/api/gift/send", headers, body, "application/zip");
        const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!result || result->status != 200) {
            ++timings.failures;
            continue;
        }
        mine.push_back(millis);
        // The sink picks the gift up at once, so that the disk holds only the uploads under way.
        const std::string code = nlohmann::json::parse(result->body).at("codice");
        client->Post(joined({"/api/gift/", code, "/taken"}).c_str(), authorization(sink), "", "text/plain");
    }
    timings.add(mine);
}

int run(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <service program> [seconds] [checkers] [uploaders] [workers]\n",
                     argv[0]);
        return 2;
    }
    const std::filesystem::path program = argv[1];
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const int checkers = argc > 3 ? std::atoi(argv[3]) : 200;
    const int uploaders = argc > 4 ? std::atoi(argv[4]) : 20;
    const int workers = argc > 5 ? std::atoi(argv[5]) : 64;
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
            {"sends_per_day", 100000000},
            {"sign_in_mails_per_hour", 1000},
            {"workers", workers},
            {"queue",
             1024}}.dump();
    }
    ServiceProcess service(program, config, folder.path() / "service.log");
    const int port = service.port();

    // Accounts: twenty whose gifts are checked, each with three small gifts waiting; a sender and a sink
    // for each uploader.
    auto setup = serviceClient(port, certificates.authority);
    std::vector<std::string> readers;
    const std::string giver = signIn(*setup, data / "posta", "giver@example.com");
    for (int i = 0; i < 20; ++i) {
        const std::string address = joined({"reader", std::to_string(i), "@example.com"});
        readers.push_back(signIn(*setup, data / "posta", address));
        for (int g = 0; g < 3; ++g) {
            httplib::Headers headers = authorization(giver);
            headers.emplace("X-Verdany-Pianta", joined({"r", std::to_string(i), "g", std::to_string(g)}));
            headers.emplace("X-Verdany-A", address);
            headers.emplace("X-Verdany-Nome", b64url("Ficus"));
            headers.emplace("X-Verdany-Specie", "ficus");
            setup->Post("/api/gift/send", headers, std::string(2000, 'p'), "application/zip");
        }
    }
    std::vector<std::string> senders, sinks;
    for (int i = 0; i < uploaders; ++i) {
        senders.push_back(
            signIn(*setup, data / "posta", joined({"sender", std::to_string(i), "@example.com"})));
        sinks.push_back(signIn(*setup, data / "posta", joined({"sink", std::to_string(i), "@example.com"})));
    }
    const long idleMemory = memoryOf(service.pid(), "VmRSS:");

    std::atomic<bool> running{true};
    Timings checks, uploads;
    std::vector<std::thread> threads;
    for (int i = 0; i < checkers; ++i) {
        threads.emplace_back(checkPending, port, certificates.authority, readers[i % readers.size()],
                             std::cref(running), std::ref(checks));
    }
    for (int i = 0; i < uploaders; ++i) {
        threads.emplace_back(upload, port, certificates.authority, senders[i], sinks[i],
                             joined({"sink", std::to_string(i), "@example.com"}), i, std::cref(running),
                             std::ref(uploads));
    }
    std::vector<long> memory;
    const double cpuBefore = cpuOf(service.pid());
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        memory.push_back(memoryOf(service.pid(), "VmRSS:"));
    }
    running = false;
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const long peak = memoryOf(service.pid(), "VmHWM:");
    const double cpu = cpuOf(service.pid()) - cpuBefore;
    service.stop();

    std::printf("load: %d s, %d checkers, %d uploaders of 10 MB, %d workers\n", seconds, checkers, uploaders,
                workers);
    std::printf("pending checks: %zu in %.1f s = %.0f/s, p50 %.1f ms, p99 %.1f ms, max %.1f ms, failed %d\n",
                checks.millis.size(), elapsed, static_cast<double>(checks.millis.size()) / elapsed,
                percentile(checks.millis, 0.5), percentile(checks.millis, 0.99),
                percentile(checks.millis, 1.0), checks.failures.load());
    std::printf("uploads: %zu = %.1f MB/s, p50 %.0f ms, p99 %.0f ms, failed %d\n", uploads.millis.size(),
                static_cast<double>(uploads.millis.size()) * 10.0 / elapsed, percentile(uploads.millis, 0.5),
                percentile(uploads.millis, 0.99), uploads.failures.load());
    std::printf("server CPU: %.1f s over the run (%.2f cores on average)\n", cpu, cpu / elapsed);
    std::printf("server memory: %ld kB before the load, peak %ld kB; each 10 s:", idleMemory, peak);
    for (size_t i = 9; i < memory.size(); i += 10) std::printf(" %ld", memory[i]);
    std::printf(" kB\n");
    return 0;
}

}  // namespace
}  // namespace verdany

int main(int argc, char** argv) {
    return verdany::run(argc, argv);
}
