#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace verdany {

// What a received package may hold and cost.
struct GiftPackageLimits {
    int64_t zipBytes = 67108864;         // 64 MiB, as the service accepts
    int64_t extractedBytes = 629145600;  // 600 MiB once unpacked
    int64_t entries = 50000;             // far beyond any plant's history files
};

// A received plant after every check, extracted into a temporary folder of its own.
struct Unpacked {
    std::filesystem::path tmp;     // everything extracted; the installer deletes it
    std::filesystem::path folder;  // `<tmp>/estratta/<id>`
    std::string id;
    std::optional<std::string> name;  // from the package's plant state, when it reads
    std::string species;              // of the newest readable history record
    int64_t cycle = 0;
    int64_t days = 0;
    std::string pot;
    std::optional<bool> potless;
    std::optional<double> created;  // from the package's plant state
    std::optional<bool> gift;       // from the package's plant state, when it has one
};

// Checks a received zip and extracts it into a new temporary folder beside the store's plants (`near`).
// The archive is never trusted: every name is checked before anything is written (absolute, "..",
// empty or "." parts, backslashes, duplicates), links and special files are refused by the type each
// entry declares, the declared sizes are summed and the number of entries capped before extraction,
// and extraction itself counts the bytes it writes and stops at the cap whatever the headers said.
// Files are created beneath the extraction folder's descriptor, never through a link and never over an
// existing name. None when refused: a zip too large or no temporary folder silently, every other
// refusal logged after "regalo rifiutato: " with its reason, its temporary folder deleted.
std::optional<Unpacked> unpack(const std::filesystem::path& zip, const std::filesystem::path& near,
                               const GiftPackageLimits& limits = {});

}  // namespace verdany
