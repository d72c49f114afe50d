#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "platform/login_item.h"

namespace verdany {

class LogFile;
class Settings;

// Erasing all of the application's data, once every queue that writes it has drained: the plant store,
// the settings, the caches and the log, each the application's own folder named after it among the
// user's XDG folders, and the entry that opens it at login. Nothing is deleted unless the store is
// plainly the application's own; no symbolic link is ever followed. The log is stopped before its
// folder goes, so its last line is the one before that, and what comes after reaches standard output
// alone.
class DataErasure {
public:
    // The folders the application keeps, with what tells them apart from any other folder.
    struct Places {
        std::filesystem::path store;  // the store in use
        // Where the store belongs: `appFolder` among the user's data; nothing else is erased as a store.
        std::filesystem::path standardStore;
        std::filesystem::path settings;
        std::filesystem::path cache;
        std::filesystem::path logs;
        std::filesystem::path home;
        std::string appFolder;
        LoginItem::Place login;

        // The application's places under the XDG folders of now, for the store at `store`.
        static Places standard(const std::filesystem::path& store);
    };

    struct Services {
        Settings& settings;
        LogFile& log;
        // Removes a folder with everything in it, never following a symbolic link.
        std::function<std::error_code(const std::filesystem::path&)> remove = removeAll;
    };

    DataErasure() = delete;

    // Why `folder` is not plainly one of the application's own folders, or none when it is: its last
    // component is `appFolder`; it is not the root, the home folder or a folder that holds the home
    // folder; it is a folder and no symbolic link. With `marked`, it also holds the store's lock file
    // ".aperta" or its index "indice.json".
    static std::optional<std::string> refusal(const std::filesystem::path& folder, const Places& places,
                                              bool marked);

    // The erasure: true when it ran, false when the store was not recognised and nothing was deleted
    // ("elimina tutti i dati: cartella non riconosciuta, niente cancellato"). A removal that fails is
    // logged and the next one runs.
    static bool run(const Places& places, const Services& services);

    // `std::filesystem::remove_all`, its error as a value.
    static std::error_code removeAll(const std::filesystem::path& folder);
};

}  // namespace verdany
