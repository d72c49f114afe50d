#pragma once

#include <cstdint>
#include <filesystem>

#include "timelapse/frame_sink.h"

namespace verdany {

// A frame sink that writes every frame as a numbered PNG file "fotogramma-00001.png", ... into a
// folder.
class PNGFrames final : public FrameSink {
public:
    // Creates the folder with the folders above it; throws `std::filesystem::filesystem_error`.
    explicit PNGFrames(std::filesystem::path folder);

    PNGFrames(const PNGFrames&) = delete;
    PNGFrames& operator=(const PNGFrames&) = delete;

    // Counts the frame first, then writes it; a frame that cannot be written throws
    // `TimeLapseError::write` with its path, and the next frame takes the next number.
    void add(const QImage& frame) override;
    void finish() override {}
    // Removes the frames written and, when this sink made it, the folder: a cancelled film leaves no
    // partial folder.
    void cancel() noexcept override;

    const std::filesystem::path& folder() const { return folder_; }
    int64_t count() const { return count_; }
    // The file of frame `number`, counted from 1.
    std::filesystem::path frameURL(int64_t number) const;

private:
    std::filesystem::path folder_;
    bool madeFolder_ = false;
    int64_t count_ = 0;
};

}  // namespace verdany
