/*
 * Reads spooled mails back as text and cuts link values out of them, so that a test can follow a
 * link without a mail server.
 */
#include "gift/testing/spool_reader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace verdany {

std::vector<std::string> spoolMails(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a folder that does not exist yet gives no mails instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".eml") files.push_back(entry.path());
    }
    // The order is that of the file names, not of file times.
    std::sort(files.begin(), files.end());
    std::vector<std::string> mails;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        mails.push_back(text.str());
    }
    return mails;
}

std::optional<std::string> linkValue(const std::string& mail, const std::string& prefix) {
    const auto at = mail.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    size_t end = at + prefix.size();
    while (end < mail.size() &&
           (std::isalnum(static_cast<unsigned char>(mail[end])) || mail[end] == '-' || mail[end] == '_')) {
        ++end;
    }
    // Prefix "t=" in "t=ab_9>" gives "ab_9"; a prefix with no such character after it gives an
    // empty text, not nothing.
    return mail.substr(at + prefix.size(), end - at - prefix.size());
}

}  // namespace verdany
