#pragma once

#include <filesystem>

namespace verdany::test {

// The test program's own home: $HOME and the XDG data, state and settings folders point into a fresh
// temporary folder from before main until the program ends, so nothing touches the user's files.
const std::filesystem::path& testHome();

}  // namespace verdany::test
