/*
 * Turns the configuration file into a `GiftConfig` that is either complete or refused with one
 * reason. `loadGiftConfig` parses the text, rejects unknown keys, lets `take` overwrite the
 * defaults key by key, then settles the data folder, because the other paths hang from it. `check`
 * comes last, so it judges defaults and file values alike.
 */
#include "gift/gift_config.h"

#include <arpa/inet.h>

#include <fstream>
#include <set>
#include <sstream>

#include "gift/address_rules.h"
#include "gift/small_json.h"

namespace verdany {
namespace {

using Json = nlohmann::json;

// Reads one key into `target` when it is there; false (with the reason) when its value does not fit.
template <typename T>
bool take(const Json& object, const char* key, T& target, std::string& reason) {
    const auto it = object.find(key);
    // An absent key counts as success and leaves the default in `target` untouched.
    if (it == object.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        // The comma expression stores the reason and returns false in one statement. Kinds are not
        // converted: 1 is no boolean, and below 8443.0 or "8443" is no whole number.
        if (!it->is_boolean()) return reason = std::string(key) + " is not true or false", false;
        target = it->get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer()) return reason = std::string(key) + " is not a whole number", false;
        target = it->get<int>();
    } else {
        if (!it->is_string()) return reason = std::string(key) + " is not a text", false;
        target = it->get<std::string>();
    }
    return true;
}

// Gives the first rule that is broken, or nothing when all hold. Port 0 passes, since it asks for
// any free port.
std::optional<std::string> check(const GiftConfig& config) {
    if (config.port < 0 || config.port > 65535) return "port out of range";
    // Without TLS the traffic is readable on the network, so it may not leave the machine.
    if (config.plainHttp && !isLoopbackHost(config.listen))
        return "plain_http needs a loopback listen address";
    if (config.workers < 1 || config.workers > 1024) return "workers out of range (1 to 1024)";
    if (config.queue < 1 || config.queue > 65536) return "queue out of range (1 to 65536)";
    if (config.sendsPerDay < 1) return "sends_per_day must be at least 1";
    if (config.signInMinutes < 1 || config.signInMinutes > 1440) return "sign_in_minutes out of range";
    if (config.signInMailsPerHour < 1) return "sign_in_mails_per_hour must be at least 1";
    if (!isAcceptedAddress(config.from)) return "from is not a mail address";
    if (config.mail != "spool" && config.mail != "smtp") return "mail is neither spool nor smtp";
    if (config.mail == "smtp" && !config.smtpUrl.starts_with("smtp://") &&
        !config.smtpUrl.starts_with("smtps://")) {
        return "smtp_url must start with smtp:// or smtps://";
    }
    return std::nullopt;
}

}  // namespace

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::variant<GiftConfig, std::string> loadGiftConfig(
    const std::filesystem::path& file,
    const std::function<std::optional<std::string>(const char*)>& environment) {
    std::ifstream in(file);
    if (!in) return "cannot read " + file.string();
    std::stringstream text;
    text << in.rdbuf();
    const auto object = smallJsonObject(text.str());
    if (!object) return file.string() + " is not a JSON object";
    static const std::set<std::string> kKeys = {
        "listen",  "port",  "plain_http",    "certificate",     "private_key",           "data",
        "mail",    "spool", "smtp_url",      "smtp_user",       "smtp_password_file",    "from",
        "workers", "queue", "sends_per_day", "sign_in_minutes", "sign_in_mails_per_hour"};
    // A misspelt key such as "prot" stops the load here; otherwise the port would silently stay at
    // 8443. A new setting must be added both to this set and to the chain of `take` calls.
    for (const auto& [key, value] : object->items()) {
        if (!kKeys.contains(key)) return "unknown key " + key;
    }
    GiftConfig config;
    // Paths are read as plain text first, because they can only be resolved once the data folder
    // is known.
    std::string certificate = config.certificate, key = config.privateKey, data, spool, passwordFile;
    std::string reason;
    // The chain stops at the first value of the wrong kind, so `reason` describes that one.
    const bool read =
        take(*object, "listen", config.listen, reason) && take(*object, "port", config.port, reason) &&
        take(*object, "plain_http", config.plainHttp, reason) &&
        take(*object, "certificate", certificate, reason) && take(*object, "private_key", key, reason) &&
        take(*object, "data", data, reason) && take(*object, "mail", config.mail, reason) &&
        take(*object, "spool", spool, reason) && take(*object, "smtp_url", config.smtpUrl, reason) &&
        take(*object, "smtp_user", config.smtpUser, reason) &&
        take(*object, "smtp_password_file", passwordFile, reason) &&
        take(*object, "from", config.from, reason) && take(*object, "workers", config.workers, reason) &&
        take(*object, "queue", config.queue, reason) &&
        take(*object, "sends_per_day", config.sendsPerDay, reason) &&
        take(*object, "sign_in_minutes", config.signInMinutes, reason) &&
        take(*object, "sign_in_mails_per_hour", config.signInMailsPerHour, reason);
    if (!read) return reason;
    if (data.empty()) {
        const auto xdg = environment("XDG_DATA_HOME");
        const auto home = environment("HOME");
        // A relative XDG_DATA_HOME is passed over: with "share" there and HOME at "/home/a", the
        // folder becomes "/home/a/.local/share/verdany-gift".
        if (xdg && !xdg->empty() && xdg->front() == '/') {
            data = *xdg + "/verdany-gift";
        } else if (home && !home->empty()) {
            data = *home + "/.local/share/verdany-gift";
        } else {
            return "no data folder: set data, XDG_DATA_HOME or HOME";
        }
    }
    // A relative `data` is resolved against the process's working directory, not the configuration
    // file's folder.
    config.data = std::filesystem::absolute(data);
    config.certificate = config.data / certificate;  // an absolute path stays as it is
    config.privateKey = config.data / key;
    config.spool = spool.empty() ? config.data / "posta" : config.data / spool;
    // An empty path must stay empty, since joining it to `data` would name the data folder itself.
    if (!passwordFile.empty()) config.smtpPasswordFile = config.data / passwordFile;
    if (auto refused = check(config)) return *refused;
    return config;
}

}  // namespace verdany
