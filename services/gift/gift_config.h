#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace verdany {

// The service's configuration file (JSON), with defaults that are safe on a single machine: loopback
// only, HTTPS, mail into a spool folder, data under the XDG data home.
struct GiftConfig {
    std::string listen = "127.0.0.1";
    int port = 8443;                                            // 0 takes any free port
    bool plainHttp = false;                                     // allowed only on a loopback address
    std::filesystem::path certificate = "tls/certificato.pem";  // relative paths are under `data`
    std::filesystem::path privateKey = "tls/chiave.pem";
    std::filesystem::path data;   // default "$XDG_DATA_HOME/verdany-gift"
    std::string mail = "spool";   // "spool" or "smtp"
    std::filesystem::path spool;  // default "<data>/posta"
    std::string smtpUrl;
    std::string smtpUser;
    std::filesystem::path smtpPasswordFile;  // the relay's password, alone in a file of its own
    std::string from = "regali@localhost.localdomain";
    int workers = 64;
    int queue = 1024;
    int sendsPerDay = 4;
    int signInMinutes = 15;
    int signInMailsPerHour = 5;
};

// Reads the configuration at `file`; keys it does not name keep their defaults, unknown keys and values
// of the wrong kind or out of range are errors. `environment` looks up variables (XDG_DATA_HOME, HOME).
// Gives the configuration with every path made absolute, or the reason it was refused.
std::variant<GiftConfig, std::string> loadGiftConfig(
    const std::filesystem::path& file,
    const std::function<std::optional<std::string>(const char*)>& environment);

// Whether `host` is a loopback address ("localhost", 127.0.0.0/8 or ::1).
bool isLoopbackHost(const std::string& host);

}  // namespace verdany
