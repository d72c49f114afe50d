#pragma once

#include <string>
#include <utility>
#include <vector>

namespace verdany {

// The end-user agreement that the credits show, localized: when it was last changed, its introduction
// and its numbered sections, each a title ("1. Cosa puoi fare") and a body of one paragraph or of lines
// that begin with "• ".
struct LicenseAgreement {
    static std::string eulaUpdated();
    static std::string eulaIntro();
    static std::vector<std::pair<std::string, std::string>> eulaSections();
};

}  // namespace verdany
