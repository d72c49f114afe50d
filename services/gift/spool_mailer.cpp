#include "gift/spool_mailer.h"

#include <chrono>
#include <cstdio>

#include "base/atomic_file.h"
#include "gift/mail_text.h"
#include "gift/secrets.h"

namespace verdany {

SpoolMailer::SpoolMailer(std::filesystem::path folder, std::string from, std::function<int64_t()> now)
    : folder_(std::move(folder)), from_(std::move(from)), now_(std::move(now)) {}

bool SpoolMailer::send(const MailMessage& mail) {
    // The spool holds sign-in links, which open accounts: only the service's user may read it.
    std::error_code error;
    if (std::filesystem::create_directories(folder_, error)) {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, error);
    }
    const std::string id = newSecret(12);
    // The wall clock's microseconds keep files of one second in their order; the service's own clock
    // (which tests may stop) dates the mail.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%020lld", static_cast<long long>(micros));
    const std::filesystem::path file = folder_ / (std::string(stamp) + "-" + id + ".eml");
    return !writeFileAtomically(file, mailText(mail, from_, now_(), id), {.permissions = 0600});
}

}  // namespace verdany
