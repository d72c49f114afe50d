#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "gift/mailer.h"

namespace verdany {

// Mail for a single machine and for the tests: each mail becomes one ".eml" file in the spool folder,
// written atomically, named by its time and a random part so that names sort by arrival.
class SpoolMailer final : public Mailer {
public:
    SpoolMailer(std::filesystem::path folder, std::string from, std::function<int64_t()> now);

    bool send(const MailMessage& mail) override;

private:
    std::filesystem::path folder_;
    std::string from_;
    std::function<int64_t()> now_;
};

}  // namespace verdany
