/*
 * Turns opening at login on and off by writing or removing one desktop entry file. That file is
 * the only state: on asks whether it exists, set creates or deletes it, and renew compares its
 * bytes with what entryText gives now. Because set and renew both write the text of entryText, any
 * change to that text makes renew rewrite the entries already on disk.
 */
#include "platform/login_item.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include <QCoreApplication>

#include "base/atomic_file.h"
#include "base/log.h"
#include "platform/resource_folder.h"
#include "platform/xdg_folders.h"

namespace verdany {

LoginItem::Place LoginItem::standard() {
    return {.program = QCoreApplication::applicationFilePath().toStdString(),
            .entry = XdgFolders::configHome() / "autostart" / "verdany.desktop",
            .icon = resourceFolder().installed ? "verdany" : ""};
}

bool LoginItem::available(const Place& place) {
    std::error_code error;
    // Being a regular file says nothing about the right to execute it, so access is asked as well.
    // A file system error goes into `error` and reads as false instead of throwing.
    return place.program.is_absolute() && std::filesystem::is_regular_file(place.program, error) &&
           ::access(place.program.c_str(), X_OK) == 0;
}

bool LoginItem::on(const Place& place) {
    std::error_code error;
    return std::filesystem::exists(place.entry, error);
}

bool LoginItem::set(bool on, const Place& place) {
    std::error_code error;
    if (on) {
        if (!available(place)) {
            log("avvio al login: " + place.program.string() + " non è un programma su disco, non lo accendo");
            return false;
        }
        std::filesystem::create_directories(place.entry.parent_path(), error);
        // Written only when the folder is there; `error` keeps the first failure, which is then
        // logged.
        if (!error) error = writeFileAtomically(place.entry, entryText(place));
    } else {
        // A missing file is no error for remove, so turning off twice succeeds both times.
        std::filesystem::remove(place.entry, error);
    }
    const std::string what = on ? "acceso" : "spento";
    if (error) {
        log("avvio al login: non " + what + " (" + error.message() + ")");
        return false;
    }
    log("avvio al login: " + what);
    return true;
}

bool LoginItem::renew(const Place& place) {
    std::error_code error;
    // An absent entry stays absent: renewing does not turn opening at login on.
    if (!on(place)) return true;
    const std::string wanted = entryText(place);
    std::ifstream in(place.entry, std::ios::binary);
    const std::string present{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    // The whole text counts, so a different icon line leads to a rewrite just as another program
    // does. An entry that already matches returns before the program is checked.
    if (present == wanted) return true;
    // An entry is not replaced by one whose program could not be started.
    if (!available(place)) return false;
    error = writeFileAtomically(place.entry, wanted);
    if (error) {
        log("avvio al login: voce non rinnovata (" + error.message() + ")");
        return false;
    }
    log("avvio al login: la voce ora avvia " + place.program.string());
    return true;
}

std::string LoginItem::entryText(const Place& place) {
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Verdany\n"
        "Comment=Piante in vaso che crescono sul desktop\n"
        "Exec=" +
        desktopExecArgument(place.program.string()) + "\n";
    // An empty icon leaves the key out instead of writing it without a value.
    if (!place.icon.empty()) text += "Icon=" + place.icon + "\n";
    return text +
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// Escapes in two layers, in the order opposite to the one a reader undoes them in: first the
// quoting of an Exec argument, then the string escapes of the value. A dollar sign thus gets one
// backslash from the first pass, which the second doubles; a backslash ends up as four. A path
// with a space is only put in quotes.
std::string desktopExecArgument(const std::string& argument) {
    // Quoting is only for arguments that need it: some readers of Exec keys take a quoted program
    // name for part of the name.
    const bool quote =
        argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    std::string quoted = quote ? "\"" : "";
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
    }
    if (quote) quoted += '"';
    std::string value;
    for (char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            case '%':
                value += "%%";
                break;
            default:
                value += c;
        }
    }
    return value;
}

}  // namespace verdany
