#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "timelapse-panel/time_lapse_choice.h"

namespace verdany {

// The music tracks on offer, as the options column asks for them on every refresh: the folder is listed
// again only when a second has passed since the last listing, so that a drag that refreshes many times a
// second does not list it each time.
class MusicShelf {
public:
    using Clock = std::chrono::steady_clock;

    explicit MusicShelf(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The tracks, or none when the folder cannot be read now (which is not the same as holding no track:
    // a choice of music is dropped only when a folder that reads lacks it).
    const std::optional<std::vector<TimeLapseChoice::MusicTrack>>& tracks(
        Clock::time_point now = Clock::now());
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<Clock::time_point> listed_;
    std::optional<std::vector<TimeLapseChoice::MusicTrack>> tracks_;
};

}  // namespace verdany
