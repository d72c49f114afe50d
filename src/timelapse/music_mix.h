#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace verdany {

// What mixing a music track into a finished video needs.
struct MusicMix {
    std::filesystem::path music;
    std::filesystem::path video;   // the finished movie, without sound
    std::filesystem::path output;  // where the movie with sound goes; never the video itself
    std::string container;         // FFmpeg's muxer of the video: "mp4" or "mov"
    double seconds = 0;            // the video's length
    std::function<bool()> cancelled;
};

// Seconds over which the music fades in and out in a video of `seconds`.
double musicFadeIn(double seconds);
double musicFadeOut(double seconds);
// The music's volume at `t` seconds into a video of `seconds`: the fade-in and fade-out ramps.
double musicGain(double t, double seconds);

// Writes `mix.output`: the video's packets copied as they are, beside the music decoded, repeated from
// its start when shorter than the video, cut at the video's end and faded, encoded as AAC at 48 kHz in
// stereo. Throws `TimeLapseError::write` with "musica <file name>: <reason>" ("video senza
// immagini", "nessun suono nel file", "troppo corta" for 0.1 s or less, "formato", or FFmpeg's
// reason), or `TimeLapseError::cancelled` when asked to stop; the output is then removed.
void addMusic(const MusicMix& mix);

}  // namespace verdany
