#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "timelapse/film_callbacks.h"
#include "timelapse/frame_sink.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/video_options.h"

namespace verdany {

// A frame sink that encodes the frames into a movie: H.264 High or HEVC (tagged "hvc1", so that
// common players open it) in MP4, or ProRes 4444 with straight alpha in a QuickTime movie; BT.709
// primaries, transfer and matrix, frame n shown at n / fps, a key frame at least every two seconds.
// The movie is written under a temporary name beside `url` and takes its place only when finished:
// a film that fails or is cancelled never touches a file already there.
class VideoFrames final : public FrameSink {
public:
    // Starts the movie. `cancelled` is asked while the music is mixed in. Throws `TimeLapseError::write`
    // naming the file and FFmpeg's reason.
    VideoFrames(std::filesystem::path url, int width, int height, int fps, const VideoOptions& options,
                FilmCancelled cancelled = {});
    ~VideoFrames() override;

    VideoFrames(const VideoFrames&) = delete;
    VideoFrames& operator=(const VideoFrames&) = delete;

    // Encodes one frame, scaled to the movie's size when it has another. Throws `TimeLapseError::write`.
    void add(const QImage& frame) override;
    // Completes the movie, mixes in the music when there is some and at least one frame, and puts the
    // movie in place. A music failure does not fail the film: it lands in `musicError` and the movie
    // stays without music. Throws `TimeLapseError::write`, or `TimeLapseError::cancelled` when asked to
    // stop while mixing.
    void finish() override;
    // Drops an unfinished movie and its temporary files; a finished movie stays.
    void cancel() noexcept override;

    const std::filesystem::path& url() const { return url_; }
    int64_t count() const { return count_; }
    // Why the music was left out; meaningful after `finish`.
    const std::optional<TimeLapseError>& musicError() const { return musicError_; }

private:
    struct Encoder;
    enum class State { writing, closed, finished, cancelled };

    void closeEncoder();
    void putInPlace(const std::filesystem::path& from);
    TimeLapseError failure(const std::string& reason) const;

    std::filesystem::path url_;
    std::filesystem::path temporary_;
    std::optional<std::filesystem::path> mixed_;
    int width_;
    int height_;
    int fps_;
    VideoOptions options_;
    FilmCancelled cancelled_;
    std::unique_ptr<Encoder> encoder_;
    State state_ = State::writing;
    int64_t count_ = 0;
    std::optional<TimeLapseError> musicError_;
};

}  // namespace verdany
