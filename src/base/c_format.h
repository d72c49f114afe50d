#pragma once

#include <string>

namespace verdany {

// printf formatting into a string, for the log lines and texts whose formats are C formats. Numbers
// come out in the C form: the application keeps LC_NUMERIC at "C".
std::string cFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace verdany
