/*
 * Keeps a folder's track list for a second; a folder that fails to open gives none, and that
 * answer is kept just as long.
 */
#include "timelapse-panel/music_shelf.h"

#include <system_error>

namespace verdany {

const std::optional<std::vector<TimeLapseChoice::MusicTrack>>& MusicShelf::tracks(Clock::time_point now) {
    if (listed_ && now - *listed_ < std::chrono::seconds(1)) return tracks_;
    listed_ = now;
    std::error_code error;
    std::filesystem::directory_iterator probe(folder_, error);
    if (error) {
        tracks_.reset();
    } else {
        tracks_ = TimeLapseChoice::musicTracks(folder_);
    }
    return tracks_;
}

}  // namespace verdany
