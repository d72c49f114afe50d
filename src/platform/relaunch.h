#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace verdany {

// This program started once more, as a new copy of it: to come back in another language, it starts
// once this copy has quit and let go of its store, and reads the language from the settings this copy
// wrote. The program is run directly with its arguments; no shell ever reads them.
struct Relaunch {
    std::string program;
    std::vector<std::string> arguments;
    // The new copy's whole environment, as "NAME=value" entries.
    std::vector<std::string> environment;

    // The variables that belonged to this start alone: a desktop's startup notice and activation token,
    // which a later window must not claim.
    static constexpr const char* startOnly[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};

    // `program` with no arguments and `environment` (entries "NAME=value") without `startOnly`.
    static Relaunch of(const std::string& program, const std::vector<std::string>& environment);
    // The running program with the environment of this process.
    static Relaunch current();

    // Starts the new copy on its own, outside this process's children, and logs it; its process id, or
    // none (logged with the reason) when it could not be started.
    std::optional<int64_t> start() const;
};

}  // namespace verdany
