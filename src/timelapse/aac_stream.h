#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "timelapse/av_handles.h"

namespace verdany {

// An AAC stream of 48 kHz stereo in a file being written: takes interleaved float samples in any
// amounts, encodes them in the encoder's frames and writes the packets, interleaved with the file's
// other streams. Made before the file's header is written, since it adds its stream to the file.
class AacStream {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    // Throws `std::runtime_error` with FFmpeg's reason when the encoder cannot be opened.
    AacStream(AVFormatContext* file, int64_t bitRate);

    AacStream(const AacStream&) = delete;
    AacStream& operator=(const AacStream&) = delete;

    // `frames` samples per channel, left and right alternating. Throws `std::runtime_error`.
    void write(const float* interleaved, size_t frames);
    // Encodes what is left and flushes the encoder. Throws `std::runtime_error`.
    void finish();

    // Samples per channel written so far.
    int64_t samples() const { return pts_ + static_cast<int64_t>(pending_.size() / channels); }

private:
    void encode(const float* interleaved, int frames);
    void drain();

    AVFormatContext* file_;
    AVStream* stream_ = nullptr;
    AvCodec encoder_;
    AvFrame frame_;
    AvPacket packet_;
    std::vector<float> pending_;
    int64_t pts_ = 0;
};

}  // namespace verdany
