/*
 * Turns a plant's title and the film's options into what saving needs: a folder, a file name with
 * its type, and the encoder's settings. The three proposals put the title through the same
 * replacement of characters before they add their endings. Only the folder function touches the
 * disk.
 */
#include "timelapse-panel/film_files.h"

#include <system_error>

#include "platform/xdg_folders.h"

namespace verdany::film_files {

std::string fileName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        // Where char is signed, a UTF-8 byte above 0x7f would be negative and so below 0x20:
        // without the cast "è" would become "--".
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == ':' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '-';
    }
    return out;
}

std::filesystem::path verdanyFolder(UserFolder kind) {
    const std::filesystem::path folder = userFolder(kind).value_or(XdgFolders::home()) / "Verdany";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

Proposal film(const std::string& title, VideoOptions::Codec codec) {
    const bool quickTime = codec == VideoOptions::Codec::prores;
    return {fileName(title) + "-time-lapse." + VideoOptions::fileExtension(codec),
            quickTime ? "video/quicktime" : "video/mp4"};
}

Proposal photo(const std::string& title) {
    return {fileName(title) + "-foto.png", "image/png"};
}

Proposal history(const std::string& title) {
    return {fileName(title) + "-dati-storia.json", "application/json"};
}

VideoOptions videoOptions(const TimeLapseOptions& options, const std::optional<std::string>& music,
                          const std::filesystem::path& textureDir) {
    VideoOptions video;
    video.codec = options.transparent() ? VideoOptions::Codec::prores : VideoOptions::Codec::h264;
    video.quality = VideoOptions::Quality::high;
    if (music) video.music = textureDir / "musica" / *music;
    return video;
}

}  // namespace verdany::film_files
