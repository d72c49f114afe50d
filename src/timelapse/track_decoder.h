#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "timelapse/av_handles.h"

namespace verdany {

// Decodes the first sound of a music file of any format FFmpeg reads, as 48 kHz stereo interleaved
// floats, from its start; `rewind` starts it again, so that a short track can be repeated.
class TrackDecoder {
public:
    // Throws `std::runtime_error`: "nessun suono nel file" when the file holds no sound, else FFmpeg's
    // reason.
    explicit TrackDecoder(const std::filesystem::path& file);

    TrackDecoder(const TrackDecoder&) = delete;
    TrackDecoder& operator=(const TrackDecoder&) = delete;

    // Up to `frames` samples per channel into `out`; fewer only at the end of the track, 0 after it.
    size_t read(float* out, size_t frames);
    // Back to the track's start. Throws `std::runtime_error` when the file cannot seek.
    void rewind();

private:
    // Decodes more into `pending_`; false at the end of the track.
    bool decodeMore();
    void convert(const AVFrame* frame);

    AvInput input_;
    AvCodec decoder_;
    SwrHandle resampler_;
    AvFrame frame_;
    AvPacket packet_;
    int stream_ = -1;
    bool fileEnded_ = false;
    bool flushSent_ = false;
    bool decoderEnded_ = false;
    bool resamplerFlushed_ = false;
    std::vector<float> pending_;
    size_t taken_ = 0;
};

}  // namespace verdany
