/*
 * Turns a video's choices into names, rates and expected sizes. The names are matched back by
 * comparing with `rawValue` over the listed values, so both directions share one table. Rates and
 * sizes start from a figure for 1920 × 1080 and grow linearly with the pixels, and the H.264 and
 * HEVC sizes are built on `bitRate`.
 */
#include "timelapse/video_options.h"

namespace verdany {

namespace {

// 1920 × 1080, the size the base rates are given for.
constexpr double kFullHD = 2073600;

// Bits per second; every codec but HEVC gets the second figure of each pair.
double baseRate(VideoOptions::Codec codec, VideoOptions::Quality quality) {
    const bool hevc = codec == VideoOptions::Codec::hevc;
    switch (quality) {
        case VideoOptions::Quality::high:
            return hevc ? 12'000'000 : 20'000'000;
        case VideoOptions::Quality::medium:
            return hevc ? 7'000'000 : 12'000'000;
        case VideoOptions::Quality::light:
            return hevc ? 4'000'000 : 6'000'000;
    }
    return 20'000'000;
}

}  // namespace

const char* VideoOptions::rawValue(Codec codec) {
    switch (codec) {
        case Codec::h264:
            return "H.264";
        case Codec::hevc:
            return "HEVC";
        case Codec::prores:
            return "ProRes 4444";
    }
    return "H.264";
}

std::optional<VideoOptions::Codec> VideoOptions::codecFromString(const std::string& raw) {
    // A new codec must also be listed in `allCodecs`, or its name is not found here.
    for (Codec c : allCodecs)
        if (raw == rawValue(c)) return c;
    return std::nullopt;
}

const char* VideoOptions::rawValue(Quality quality) {
    switch (quality) {
        case Quality::high:
            return "Alta";
        case Quality::medium:
            return "Media";
        case Quality::light:
            return "Leggera";
    }
    return "Alta";
}

std::optional<VideoOptions::Quality> VideoOptions::qualityFromString(const std::string& raw) {
    for (Quality q : allQualities)
        if (raw == rawValue(q)) return q;
    return std::nullopt;
}

const char* VideoOptions::fileExtension(Codec codec) {
    return codec == Codec::prores ? "mov" : "mp4";
}

int64_t VideoOptions::bitRate(int64_t width, int64_t height, int64_t fps) const {
    // HEVC at medium quality, 3840 × 2160 and 60 fps: 7,000,000 × 4 × 2 = 56,000,000.
    return static_cast<int64_t>(baseRate(codec, quality) * double(width * height) / kFullHD * double(fps) /
                                30);
}

double VideoOptions::estimatedBytes(int64_t width, int64_t height, int64_t fps, double seconds) const {
    switch (codec) {
        case Codec::h264:
            // Bits become bytes, and half the nominal rate is expected: ten seconds at 20,000,000
            // bits give 12,500,000 bytes.
            return seconds * (double(bitRate(width, height, fps)) / 8) * 0.5;
        case Codec::hevc:
            return seconds * (double(bitRate(width, height, fps)) / 8) * 0.8;
        case Codec::prores:
            // This base is already in bytes per second, so nothing is divided by 8: ten seconds of
            // 1920 × 1080 at 30 fps give 95,000,000.
            return seconds * (double(width * height) * 9'500'000 / kFullHD * double(fps) / 30);
    }
    return 0;
}

double VideoOptions::estimatedPNGBytes(int64_t width, int64_t height, int64_t frames, bool transparent) {
    // A hundred opaque 1920 × 1080 frames come to 75,000,000 bytes, transparent ones to
    // 40,000,000.
    return (transparent ? 400'000.0 : 750'000.0) * double(width * height) / kFullHD * double(frames);
}

}  // namespace verdany
