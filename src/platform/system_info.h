#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace verdany {

// The machine's model name from the firmware's DMI table ("/sys/class/dmi/id/product_name"), without
// its line end; empty when the system gives none. `file` is there for tests.
std::string machineModelName(const std::filesystem::path& file = "/sys/class/dmi/id/product_name");

// The operating system as people name it, with its kernel: "Debian GNU/Linux 12 (bookworm), Linux 6.1.0".
std::string systemVersionText();

// The process's own memory that the system would have to keep or swap: anonymous resident pages plus
// swapped ones, from /proc/self/status; none when that cannot be read.
std::optional<int64_t> physicalFootprintBytes();

}  // namespace verdany
