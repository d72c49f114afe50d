#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/user_folders.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/video_options.h"

// Where the panel's films, photos and documents are proposed to go, and under which names.
namespace verdany::film_files {

// A plant's name as part of a file name: the path separators "/" and "\", the colon, NUL and every other
// control character become "-". Names come from other people too (a received plant), so nothing in
// them may reach outside the chosen folder or break a line of the log.
std::string fileName(const std::string& name);

// The folder "Verdany" inside the user's folder of that kind, created when missing (a failure is left
// to the save dialog, which offers the folder all the same). Without such a user folder, the home.
std::filesystem::path verdanyFolder(UserFolder kind);

// What the save dialog proposes: a file name and the one type it allows.
struct Proposal {
    std::string name;
    std::string mimeType;
    friend bool operator==(const Proposal&, const Proposal&) = default;
};

// "<name>-time-lapse.mp4" as an MPEG-4 movie for H.264 and HEVC, ".mov" as a QuickTime movie for ProRes.
Proposal film(const std::string& title, VideoOptions::Codec codec);
// "<name>-foto.png", a PNG picture.
Proposal photo(const std::string& title);
// "<name>-dati-storia.json", a JSON document.
Proposal history(const std::string& title);

// The film's encoding: ProRes 4444 for a transparent film, else H.264, at high quality, with the track
// `music` of the texture folder's "musica" when one is chosen.
VideoOptions videoOptions(const TimeLapseOptions& options, const std::optional<std::string>& music,
                          const std::filesystem::path& textureDir);

}  // namespace verdany::film_files
