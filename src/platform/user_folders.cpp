/*
 * Translates a folder kind into Qt's standard location and returns the path Qt would write to, or
 * nothing when Qt answers with an empty string. The folder is neither created nor checked here, so
 * a caller must expect a path that does not exist yet.
 */
#include "platform/user_folders.h"

#include <QStandardPaths>

namespace verdany {

std::optional<std::filesystem::path> userFolder(UserFolder kind) {
    QStandardPaths::StandardLocation location = QStandardPaths::MoviesLocation;
    switch (kind) {
        case UserFolder::videos:
            location = QStandardPaths::MoviesLocation;
            break;
        case UserFolder::pictures:
            location = QStandardPaths::PicturesLocation;
            break;
        case UserFolder::desktop:
            location = QStandardPaths::DesktopLocation;
            break;
        case UserFolder::downloads:
            location = QStandardPaths::DownloadLocation;
            break;
    }
    // Qt reads user-dirs.dirs itself and falls back to the English names under the home folder.
    const QString found = QStandardPaths::writableLocation(location);
    if (found.isEmpty()) return std::nullopt;
    return std::filesystem::path(found.toStdString());
}

}  // namespace verdany
