#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace verdany {

// The texts of the mails in a spool folder, oldest first.
std::vector<std::string> spoolMails(const std::filesystem::path& folder);

// The value that follows `prefix` in `mail` (as in "verdany://account?t="), up to the first character
// outside the Base64url alphabet; nothing when the prefix is not there.
std::optional<std::string> linkValue(const std::string& mail, const std::string& prefix);

}  // namespace verdany
