#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace verdany {

// The codec, quality and music of a video, and the sizes the panel shows before one is made.
struct VideoOptions {
    // H.264 High and HEVC in MP4; ProRes 4444 with its alpha channel in a QuickTime movie.
    enum class Codec { h264, hevc, prores };
    enum class Quality { high, medium, light };

    static constexpr std::array<Codec, 3> allCodecs{Codec::h264, Codec::hevc, Codec::prores};
    static constexpr std::array<Quality, 3> allQualities{Quality::high, Quality::medium, Quality::light};

    // "H.264", "HEVC", "ProRes 4444"; the other way only on an exact match.
    static const char* rawValue(Codec codec);
    static std::optional<Codec> codecFromString(const std::string& raw);
    // "Alta", "Media", "Leggera".
    static const char* rawValue(Quality quality);
    static std::optional<Quality> qualityFromString(const std::string& raw);
    static bool alpha(Codec codec) { return codec == Codec::prores; }
    // "mp4" or "mov".
    static const char* fileExtension(Codec codec);

    Codec codec = Codec::h264;
    Quality quality = Quality::high;
    std::optional<std::filesystem::path> music;  // a track mixed into the finished video

    // Average bits per second: the quality's base rate for 1920 × 1080 at 30 fps, scaled by the pixels
    // and the frame rate, truncated. ProRes takes the H.264 figures, though no ProRes video is given one.
    int64_t bitRate(int64_t width, int64_t height, int64_t fps) const;
    // The expected size of the movie in bytes; for ProRes the quality plays no part.
    double estimatedBytes(int64_t width, int64_t height, int64_t fps, double seconds) const;
    // The expected size of `frames` PNG frames in bytes.
    static double estimatedPNGBytes(int64_t width, int64_t height, int64_t frames, bool transparent);
};

}  // namespace verdany
