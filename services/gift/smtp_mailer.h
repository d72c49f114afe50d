#pragma once

#include <string>

#include "gift/mailer.h"

namespace verdany {

// Where an SMTP relay is and how to log in to it.
struct SmtpOptions {
    std::string url;  // "smtps://relay.example:465" or "smtp://relay.example:587" (then STARTTLS is required)
    std::string user;
    std::string password;
    std::string from;
    long timeoutSeconds = 30;
};

// Mail through an SMTP relay with libcurl: TLS always (implicit, or STARTTLS required), the relay's
// certificate verified. Each mail is one connection, so a relay that stalls holds up only its request.
class SmtpMailer final : public Mailer {
public:
    explicit SmtpMailer(SmtpOptions options);

    bool send(const MailMessage& mail) override;

private:
    SmtpOptions options_;
};

}  // namespace verdany
