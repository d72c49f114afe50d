#pragma once

#include <string>

namespace verdany {

// One mail of the service: always plain text in UTF-8, to one address.
struct MailMessage {
    std::string to;
    std::string subject;
    std::string body;
};

// Where the service's mail goes. Implementations never log an address or a text of the mail.
class Mailer {
public:
    virtual ~Mailer() = default;

    // Hands the mail on; false when it could not (the caller decides what that means for its request).
    // Safe from any worker thread.
    virtual bool send(const MailMessage& mail) = 0;
};

}  // namespace verdany
