#pragma once

// What the fuzz targets and their seed maker share: quiet logging, a scratch folder of their own, files
// written from inputs, the history input's file separator and a hard stop for a broken promise, which
// libFuzzer reports as a crash with the input that caused it.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        return std::filesystem::path(pattern);
    }();
    // Registered once the folder's path is made, so that the removal runs before the path is destroyed:
    // exit runs its handlers and the destructors of statics in the reverse order they were completed.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(folder, ignored);
                                      }) == 0;
    (void)removedAtExit;
    return folder;
}

// A history input holds a plant's files one after another, split at this line.
inline constexpr std::string_view historySeparator = "\n--verdany--\n";

// The folder `name` under the scratch folder, emptied for the next input.
inline std::filesystem::path freshFolder(std::string_view name) {
    const std::filesystem::path folder = scratch() / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

// Writes `bytes` as the whole file at `url`, making its folders first.
inline void put(const std::filesystem::path& url, std::string_view bytes) {
    std::filesystem::create_directories(url.parent_path());
    std::ofstream(url, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A promise of the code under test that the input broke.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "verdany fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace verdany::fuzz
