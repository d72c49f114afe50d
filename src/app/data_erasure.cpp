/*
 * Deletes the application's folders one after the other, each only after checks on its path and
 * type. The store comes first and decides for all: when it is refused, the run ends with nothing
 * touched. After that each other folder is judged by itself, and one that is refused or cannot be
 * removed is logged without stopping the rest. The order matters: the settings file is closed
 * before its folder goes, and the log is stopped before its own.
 */
#include "app/data_erasure.h"

#include <algorithm>

#include "app/app_globals.h"
#include "app/log_file.h"
#include "base/log.h"
#include "platform/settings.h"
#include "platform/xdg_folders.h"

namespace verdany {

namespace fs = std::filesystem;

namespace {

// The folder as a plain absolute path, without "." or ".." or a separator at its end; links stay as
// they are.
fs::path plain(const fs::path& folder) {
    std::error_code ignored;
    fs::path made = fs::absolute(folder, ignored).lexically_normal();
    // "/home/u/Verdany/" has an empty last component after normalising; its parent is
    // "/home/u/Verdany", whose name can be compared. The root has no relative part and stays "/".
    if (made.has_relative_path() && !made.has_filename()) made = made.parent_path();
    return made;
}

// Whether `outer` is `inner` or holds it.
bool holds(const fs::path& outer, const fs::path& inner) {
    // Compares whole components, not characters: "/home/u" holds "/home/u/Verdany" but not
    // "/home/user". An outer path longer than the inner one stops short of its end and gives
    // false.
    const auto [at, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return at == outer.end();
}

bool isFile(const fs::path& path) {
    std::error_code ignored;
    // The status is that of the entry itself, so a link to a regular file does not count, nor does
    // a failed lookup.
    return fs::symlink_status(path, ignored).type() == fs::file_type::regular;
}

void erase(const fs::path& folder, const std::string& what, const DataErasure::Services& services) {
    const std::error_code error = services.remove(folder);
    if (error) {
        log("elimina tutti i dati: " + what + " " + folder.string() + " non cancellata (" + error.message() +
            ")");
    } else {
        log("elimina tutti i dati: " + what + " cancellata");
    }
}

// One of the other folders, when it exists and is plainly the application's.
void eraseOwn(const fs::path& folder, const std::string& what, const DataErasure::Places& places,
              const DataErasure::Services& services) {
    std::error_code ignored;
    // A missing folder is passed over without a log line. A dangling link still counts as
    // existing, so it goes on to the refusal and is logged as left.
    if (!fs::exists(fs::symlink_status(folder, ignored))) return;
    if (std::optional<std::string> why = DataErasure::refusal(folder, places, false)) {
        log("elimina tutti i dati: " + what + " lasciata (" + *why + ")");
        return;
    }
    erase(folder, what, services);
}

}  // namespace

DataErasure::Places DataErasure::Places::standard(const fs::path& store) {
    // Qualified because the plain name would mean the member of `Places` here.
    const std::string& name = verdany::appFolder;
    return {.store = store,
            .standardStore = XdgFolders::dataHome() / name,
            .settings = XdgFolders::configHome() / name,
            .cache = XdgFolders::cacheHome() / name,
            .logs = LogFile::shared().dir(),
            .home = XdgFolders::home(),
            .appFolder = name,
            .login = LoginItem::standard()};
}

std::error_code DataErasure::removeAll(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    return error;
}

std::optional<std::string> DataErasure::refusal(const fs::path& folder, const Places& places, bool marked) {
    const fs::path made = plain(folder);
    const fs::path home = plain(places.home);
    // The root and the home folder would also fail the holding test below; testing them first
    // gives the log the exact reason.
    if (made == made.root_path()) return made.string() + " è la radice";
    if (made == home) return made.string() + " è la cartella home";
    if (holds(made, home)) return made.string() + " contiene la cartella home";
    if (made.filename() != places.appFolder) return made.string() + " non si chiama " + places.appFolder;
    std::error_code error;
    // `plain` took off any separator at the end, which would have made the lookup resolve a link
    // instead of seeing it. A missing folder has neither type and is refused as no folder.
    const fs::file_status status = fs::symlink_status(made, error);
    if (status.type() == fs::file_type::symlink) return made.string() + " è un collegamento simbolico";
    if (status.type() != fs::file_type::directory) return made.string() + " non è una cartella";
    // Either file is enough; only a folder with neither is refused.
    if (marked && !isFile(made / ".aperta") && !isFile(made / "indice.json"))
        return made.string() + " non ha né il file di blocco né l'indice delle piante";
    return std::nullopt;
}

bool DataErasure::run(const Places& places, const Services& services) {
    std::optional<std::string> why;
    // A store elsewhere is refused even when its last component is `appFolder`; both sides are
    // made plain so that a separator at the end makes no difference.
    if (plain(places.store) != plain(places.standardStore)) {
        why = places.store.string() + " non è " + places.standardStore.string();
    } else {
        why = refusal(places.store, places, true);
    }
    if (why) {
        log("elimina tutti i dati: " + *why);
        log("elimina tutti i dati: cartella non riconosciuta, niente cancellato");
        return false;
    }
    erase(places.store, "cartella delle piante", services);
    // No write of the settings may make their folder again once it is gone.
    services.settings.closeFile();
    services.settings.removeAll();
    eraseOwn(places.settings, "cartella delle impostazioni", places, services);
    eraseOwn(places.cache, "cartella della cache", places, services);
    // The log's last line; after it the log takes no line, and the folder goes.
    log("elimina tutti i dati: chiudo il registro e cancello la sua cartella; da qui solo sull'uscita "
        "standard");
    services.log.stop();
    eraseOwn(places.logs, "cartella del registro", places, services);
    // Reached only once the store was recognised, so a refused run leaves opening at login as it
    // was.
    if (LoginItem::on(places.login)) LoginItem::set(false, places.login);
    log("elimina tutti i dati: fatto");
    return true;
}

}  // namespace verdany
