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
    appVersion = *VERDANY_VERSION ? VERDANY_VERSION : "?";
    std::error_code error;
    std::filesystem::path textures = resourceFolder() / "texture";
    if (std::filesystem::is_directory(textures, error)) {
        textureDir = textures.string();
    } else if (std::filesystem::is_directory(VERDANY_BUILT_TEXTURES, error)) {
        // A program run from its build folder takes the texture folder that the build painted.
        textureDir = VERDANY_BUILT_TEXTURES;
    }
}

}  // namespace verdany
