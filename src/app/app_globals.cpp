/*
 * Holds the process-wide values, usable from their start values on; the call that sets them gives
 * the version and the picture folder, while the others get the same values again.
 */
#include "app/app_globals.h"

#include <filesystem>
#include <system_error>

#include "platform/resource_folder.h"

#ifndef VERDANY_VERSION
#define VERDANY_VERSION ""
#endif

namespace verdany {

QString logDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
QString clockFormat = QStringLiteral("HH:mm:ss");
bool sviluppo = false;
std::string appFolder = "Verdany";
std::string appVersion = "?";
std::string textureDir;

void setProcessValues() {
    logDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    clockFormat = QStringLiteral("HH:mm:ss");
    sviluppo = false;
    appFolder = "Verdany";
    // A build that defines no version leaves the macro empty, so its first character is the
    // terminator and "?" is kept.
    appVersion = *VERDANY_VERSION ? VERDANY_VERSION : "?";
    std::error_code error;
    std::filesystem::path textures = resourceFolder().path / "texture";
    // With an error code, a failing lookup counts as no folder instead of throwing.
    textureDir = std::filesystem::is_directory(textures, error) ? textures.string() : std::string();
}

}  // namespace verdany
