/*
 * Checks how the service's JSON settings turn into a configuration or an error text. Each case
 * writes its settings to a file in a temporary folder and loads it with a made-up environment, so
 * the machine's own variables play no part. The result is a variant, and the alternative it holds
 * tells whether the settings were accepted.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "gift/gift_config.h"
#include "gift/testing/temp_folder.h"

namespace verdany {
namespace {

// `xdg` is the value of XDG_DATA_HOME, unset when omitted. Each call overwrites the same file, so
// cases must run one after the other.
std::variant<GiftConfig, std::string> loadText(const TempFolder& folder, const std::string& text,
                                               std::optional<std::string> xdg = std::nullopt) {
    const auto file = folder.path() / "gift-service.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(file) << text;
    return loadGiftConfig(file, [&](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "XDG_DATA_HOME") return xdg;
        if (std::string(name) == "HOME") return std::string("/home/anna");
        return std::nullopt;
    });
}

TEST(GiftConfigTest, DefaultsAreSafeAndDoubtfulSettingsAreRefused) {
    TempFolder folder;
    const auto defaults = loadText(folder, "{}");
    // The text after `<<` is evaluated only when the assertion fails, so `std::get` does not throw
    // on a good configuration.
    ASSERT_TRUE(std::holds_alternative<GiftConfig>(defaults)) << std::get<std::string>(defaults);
    const GiftConfig& config = std::get<GiftConfig>(defaults);
    EXPECT_EQ(config.listen, "127.0.0.1");
    EXPECT_FALSE(config.plainHttp);
    EXPECT_EQ(config.mail, "spool");
    // With XDG_DATA_HOME unset, the data folder falls back to .local/share under HOME, and the
    // certificate and spool defaults lie below it.
    EXPECT_EQ(config.data, "/home/anna/.local/share/verdany-gift");
    EXPECT_EQ(config.certificate, "/home/anna/.local/share/verdany-gift/tls/certificato.pem");
    EXPECT_EQ(config.spool, "/home/anna/.local/share/verdany-gift/posta");
    // XDG_DATA_HOME wins over HOME, and a path given in the file is used as it stands.
    const auto xdg = loadText(folder, R"({"certificate": "/etc/ssl/gift.pem"})", "/srv/data");
    EXPECT_EQ(std::get<GiftConfig>(xdg).data, "/srv/data/verdany-gift");
    EXPECT_EQ(std::get<GiftConfig>(xdg).certificate, "/etc/ssl/gift.pem");

    struct Row {
        const char* name;
        const char* text;
        bool accepted;
    };
    const Row rows[] = {
        {"plain HTTP on loopback", R"({"plain_http": true, "listen": "127.0.0.2"})", true},
        {"plain HTTP on ::1", R"({"plain_http": true, "listen": "::1"})", true},
        {"plain HTTP on every address", R"({"plain_http": true, "listen": "0.0.0.0"})", false},
        {"plain HTTP on a public address", R"({"plain_http": true, "listen": "192.0.2.7"})", false},
        {"HTTPS on every address", R"({"listen": "0.0.0.0"})", true},
        {"an unknown key", R"({"plain": true})", false},
        {"a port as text", R"({"port": "8443"})", false},
        {"a port out of range", R"({"port": 70000})", false},
        {"no workers", R"({"workers": 0})", false},
        {"smtp without a relay", R"({"mail": "smtp"})", false},
        {"smtp without TLS in the address", R"({"mail": "smtp", "smtp_url": "http://relay"})", false},
        {"smtp with a relay", R"({"mail": "smtp", "smtp_url": "smtps://relay.example:465"})", true},
        {"another kind of mail", R"({"mail": "sendmail"})", false},
        {"a sender that is no address", R"({"from": "verdany"})", false},
        {"not an object", "[]", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(std::holds_alternative<GiftConfig>(loadText(folder, row.text)), row.accepted) << row.name;
    }
}

}  // namespace
}  // namespace verdany
