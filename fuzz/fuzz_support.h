#pragma once

// What the fuzz targets share: quiet logging, a scratch folder of their own and a hard stop for a broken
// promise, which libFuzzer reports as a crash with the input that caused it.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/log.h"

namespace verdany::fuzz {

inline std::string_view bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Log lines are expected for damaged input; printing them would only slow the run.
inline void quietLog() {
    setLogSink([](const std::string&) {});
}

// A folder of this process's own under the system's temporary folder, made once and removed at exit.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "verdany-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A promise of the code under test that the input broke.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "verdany fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace verdany::fuzz
