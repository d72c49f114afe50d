#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace verdany {

// Where the running desktop keeps the picture it shows behind the icons. Linux has no one place: GNOME
// keeps it in its settings ("picture-uri", or "picture-uri-dark" while the dark scheme is preferred),
// KDE Plasma in its desktop's applet configuration, Xfce in its xfconf channel "xfce4-desktop". Any other
// desktop has none that we know of.
struct DesktopPicture {
    // What the reader looks at; `current` takes the session's.
    struct Session {
        std::string desktop;  // XDG_CURRENT_DESKTOP, ":"-separated names
        std::filesystem::path configHome;
        // The value of a GNOME setting in GVariant text ("'file:///a.jpg'"); empty when it has none.
        std::function<std::string(const std::string& schema, const std::string& key)> gsettings;

        // The environment's desktop and configuration folder, with `gsettings get` run for GNOME.
        static Session current();
    };

    // The picture file, or none with the reason in `problem`.
    std::optional<std::filesystem::path> file;
    std::string problem;

    // Reads the session's configuration; it may run a program, so not on the main thread.
    static DesktopPicture read(const Session& session);

    // The readers of each desktop's configuration text, for the tests.
    // GNOME: the light or dark picture's URI (GVariant text) as a path; none for an empty or non-file URI.
    static std::optional<std::filesystem::path> gnomePicture(const std::string& light,
                                                             const std::string& dark,
                                                             const std::string& colorScheme);
    // Plasma: the "Image" of the first desktop wallpaper of "plasma-org.kde.plasma.desktop-appletsrc"; a
    // wallpaper package (a folder) gives its largest picture under "contents/images".
    static std::optional<std::filesystem::path> plasmaPicture(const std::string& appletsrc);
    // Xfce: the first "last-image" (or the older "image-path") of the channel's XML.
    static std::optional<std::filesystem::path> xfcePicture(const std::string& channelXml);
};

}  // namespace verdany
