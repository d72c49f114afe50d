#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace verdany {

// Every choice the user makes in the time-lapse panel, kept whole between launches as one JSON document
// in the settings under "timeLapse". Plain data: no window, no picture. The tool pauses of a film are not
// part of it; they start afresh at every opening of the panel. The same type carries the tables the
// options column offers: backdrop colours, built-in backdrop pictures, fixed lengths and music tracks.
struct TimeLapseChoice {
    enum class Backdrop { none, color, picture };  // none: a transparent film
    enum class Icons { none, fake };
    enum class Side { current, fixed, history, orbit };  // only plants drawn in 3D are turned

    // Where the plant stands in the frame. The panel keeps x and y within -0.5...0.5 and zoom within
    // 0.4...1.5, and never stores the centred place at zoom 1 (no place stands for it).
    struct Place {
        double x = 0;     // of the frame's width
        double y = 0;     // of the frame's height
        double zoom = 1;  // of the plant
        friend bool operator==(const Place&, const Place&) = default;
    };

    // A backdrop colour: the Italian key of its name and its sRGB components (alpha 1).
    struct NamedColor {
        std::string_view name;
        double r, g, b;
    };
    // A built-in backdrop picture: `textureDir()` + "/sfondi/" + id + ".jpg", and the key of its name.
    struct Scene {
        std::string_view id;
        std::string_view name;
    };
    // A track of the music folder: the file name with its extension, and the name shown.
    struct MusicTrack {
        std::string file;
        std::string name;
        friend bool operator==(const MusicTrack&, const MusicTrack&) = default;
    };

    static constexpr std::array<NamedColor, 3> colors{{
        {"Carta", 0.953, 0.937, 0.902},
        {"Salvia", 0.788, 0.839, 0.757},
        {"Sera", 0.149, 0.196, 0.227},
    }};
    static constexpr std::array<Scene, 4> scenes{{
        {"prato", "Prato"},
        {"erba", "Erba"},
        {"bosco", "Bosco"},
        {"colline", "Colline"},
    }};
    // The lengths in seconds offered as fixed choices; any other length can be typed.
    static constexpr std::array<int64_t, 4> durations{5, 10, 15, 25};

    std::string format = "9:16";  // "9:16", "16:9" or "1:1"; its readers take any other text as "9:16"
    int64_t seconds = 15;         // target length of the film
    Backdrop backdrop = Backdrop::color;
    int64_t color = 0;  // into `colors`
    // With a picture backdrop and no scene: the user's desktop picture rather than a chosen file.
    bool desktopPicture = true;
    std::optional<std::string> picturePath;  // a picture file the user chose
    std::optional<std::string> scene;        // id of one of `scenes`
    Icons icons = Icons::none;
    bool names = false;          // of the invented icons
    std::optional<Place> place;  // none: centred at zoom 1
    Side side = Side::current;
    std::optional<double> sideDegrees;  // of the fixed side; none: the plant's view angle today
    std::optional<std::string> music;   // file name of a track in the music folder; none: silence
    bool clock = true;

    friend bool operator==(const TimeLapseChoice&, const TimeLapseChoice&) = default;

    // The JSON object of the fields in their order, under their own names; an unset optional leaves its
    // key out. None when a number is not finite, since JSON cannot hold it.
    std::optional<nlohmann::ordered_json> encode() const;
    // Every key may be missing or null and then reads as its default; other keys are ignored. An
    // unknown side reads as `current`; a colour index of the older, longer table is carried over.
    // Throws `DecodingError` for a value of the wrong type, an unknown backdrop or icons case, or a
    // place without its three numbers.
    static TimeLapseChoice decode(const nlohmann::json& json);

    // The colour index a stored index stands for: the first three stay, the old fifth colour is now the
    // third, any other reads as the first.
    static int64_t migratedColor(int64_t stored);

    // The ".m4a" tracks of `textureDir()` + "/musica" (any case of the extension), by file name in plain
    // code-point order, each shown as its name without the extension, "_" as blanks, the first letter
    // upper-cased, localized. Empty when the folder cannot be read.
    static std::vector<MusicTrack> musicTracks();
    static std::vector<MusicTrack> musicTracks(const std::filesystem::path& folder);
};

}  // namespace verdany
