#pragma once

#include <exception>
#include <string>

namespace verdany {

// The user's text of a failure of a film, a photo or a preview: a time-lapse error's localized text by
// its kind, any other error's own description as it stands.
std::string shownError(const std::exception& error);

}  // namespace verdany
