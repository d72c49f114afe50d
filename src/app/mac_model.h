#pragma once

#include <string>

namespace verdany {

// The computer's model name, shown in the log's start line and the support information: the firmware's
// product name; the empty string when the system gives none.
std::string macModel();

}  // namespace verdany
