/*
 * Sends one mail in one libcurl transfer. The whole text is built first, and libcurl then fetches
 * it piece by piece through a callback that keeps its place in the upload. The handle, the
 * recipient list and the text belong to the call, so concurrent sends share only the options,
 * which are read and not changed.
 */
#include "gift/smtp_mailer.h"

#include <curl/curl.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "gift/mail_text.h"
#include "gift/secrets.h"

namespace verdany {
namespace {

struct Upload {
    std::string text;
    size_t offset = 0;
};

// Returning 0 tells libcurl that the text is finished. A text of 20 bytes with room for 16 goes
// out as 16, 4 and then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t length = std::min(size * count, upload->text.size() - upload->offset);
    std::copy_n(upload->text.data() + upload->offset, length, buffer);
    upload->offset += length;
    return length;
}

}  // namespace

SmtpMailer::SmtpMailer(SmtpOptions options) : options_(std::move(options)) {}

bool SmtpMailer::send(const MailMessage& mail) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return false;
    Upload upload{.text = mailText(mail, options_.from, std::time(nullptr), newSecret(12))};
    const std::string from = "<" + options_.from + ">";
    const std::string to = "<" + mail.to + ">";
    // libcurl copies the strings it is given but not this list or the upload, so both must live
    // until the transfer ends.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, to.c_str()), curl_slist_free_all);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, options_.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With this level the transfer fails when the relay offers no TLS, rather than going on in
    // plain text.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a user name no login is set up.
    if (!options_.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, options_.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, options_.password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options_.timeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which would disturb a process with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    return curl_easy_perform(c) == CURLE_OK;
}

}  // namespace verdany
