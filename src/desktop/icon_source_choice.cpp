/*
 * Picks the reader of desktop icon positions that suits the running session. sessionIconSource
 * gathers the hints and the monitors, chooseIconSource turns the hints into a kind, and
 * makeIconSource builds the matching object. The choice depends only on the hints passed in;
 * /proc, the environment and Qt are read by the two session functions. When no file manager fits,
 * a NoIconSource carrying the reason is returned, not a null pointer.
 */
#include "desktop/icon_source_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "desktop/gio_icon_source.h"
#include "desktop/no_icon_source.h"
#include "desktop/pcmanfm_icon_source.h"

namespace verdany {
namespace {

std::string baseName(const std::string& program) {
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// The search skips the program name, so args must hold at least one element; chooseIconSource
// passes over empty lists first.
bool has(const std::vector<std::string>& args, const std::string& flag) {
    return std::find(args.begin() + 1, args.end(), flag) != args.end();
}

// A profile names a folder, so only a plain name is taken; anything else is the default profile.
std::string profileName(const std::string& name) {
    const bool plain =
        !name.empty() && name != "." && name != ".." && name.size() <= 64 &&
        std::all_of(name.begin(), name.end(), [](char c) {
            // The cast is needed because isalnum is undefined for negative values, which a char
            // above 127 can have.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
        });
    return plain ? name : "default";
}

// Accepts "--profile=NAME", "--profile NAME" and "-p NAME". The first one found decides, even if
// its name is then replaced by the default. A bare flag in last place has no value and is passed
// over.
std::string pcmanfmProfile(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].starts_with("--profile=")) return profileName(args[i].substr(10));
        if ((args[i] == "--profile" || args[i] == "-p") && i + 1 < args.size())
            return profileName(args[i + 1]);
    }
    return "default";
}

// "X-Cinnamon:GNOME" gives X-CINNAMON and GNOME; empty parts are dropped. The last part ends at
// size(), which moves start one past it and ends the loop.
std::vector<std::string> desktopNames(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

}  // namespace

IconSourceChoice chooseIconSource(const DesktopHints& hints) {
    using Kind = IconSourceChoice::Kind;
    // Running programs come before the session's name, because they show what draws the desktop
    // now; the name is consulted only when none of them matched. In both lists the first match
    // wins.
    for (const std::vector<std::string>& args : hints.processes) {
        if (args.empty()) continue;
        const std::string program = baseName(args.front());
        if (program == "pcmanfm" && has(args, "--desktop")) return {Kind::pcmanfm, pcmanfmProfile(args), ""};
        if (program == "nemo-desktop") return {Kind::nemo, "", ""};
        if (program == "caja" && !has(args, "--no-desktop")) return {Kind::caja, "", ""};
    }
    for (const std::string& name : desktopNames(hints.currentDesktop)) {
        if (name == "LXDE") return {Kind::pcmanfm, "LXDE", ""};
        if (name == "MATE") return {Kind::caja, "", ""};
        if (name == "X-CINNAMON" || name == "CINNAMON") return {Kind::nemo, "", ""};
        if (name == "XFCE")
            return {
                Kind::none, "",
                "la Scrivania di Xfce tiene le icone in righe e colonne di una griglia, non in posizioni"};
    }
    return {Kind::none, "", "nessun file manager disegna icone sulla Scrivania"};
}

DesktopHints sessionDesktopHints() {
    DesktopHints hints;
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP")) hints.currentDesktop = desktop;
    const uid_t me = getuid();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat info {};
        // A process may end between the listing and this call; stat then fails and it is skipped,
        // like the processes of other users.
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != me) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        // An argument list is short; a longer one is not a file manager's.
        std::string line(4096, '\0');
        in.read(line.data(), static_cast<std::streamsize>(line.size()));
        // Cut to the bytes really read. That is 0 when the file could not be opened, which leaves
        // no arguments and adds no process.
        line.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            // Each argument ends with a zero byte. Text after the last one, such as an argument
            // cut at 4096 bytes, is not kept.
            if (line[i] != '\0') continue;
            args.push_back(line.substr(start, i - start));
            start = i + 1;
        }
        if (!args.empty()) hints.processes.push_back(std::move(args));
    }
    return hints;
}

std::shared_ptr<DesktopIconSource> makeIconSource(const IconSourceChoice& choice,
                                                  const IconSourceFolders& folders,
                                                  const DesktopLayout& layout) {
    switch (choice.kind) {
        case IconSourceChoice::Kind::pcmanfm:
            return std::make_shared<PcmanfmIconSource>(
                PcmanfmIconSource::Files{.profile = folders.config / "pcmanfm" / choice.profile,
                                         .libfm = folders.config / "libfm" / "libfm.conf"},
                layout);
        case IconSourceChoice::Kind::caja:
        case IconSourceChoice::Kind::nemo:
            return std::make_shared<GioIconSource>(GioIconSource::Setup{
                .manager = choice.kind == IconSourceChoice::Kind::caja ? GioIconSource::Manager::caja
                                                                       : GioIconSource::Manager::nemo,
                .desktop = folders.desktop,
                .config = folders.config,
                .layout = layout});
        case IconSourceChoice::Kind::none:
            break;
    }
    // Reached for the kind none, with the reason that chooseIconSource gave.
    return std::make_shared<NoIconSource>(choice.why);
}

std::shared_ptr<DesktopIconSource> sessionIconSource() {
    DesktopLayout layout;
    // The order of the screens matters: GioIconSource uses Nemo's monitor number as an index into
    // this list, and takes the first entry's ratio for Caja and for the size line.
    for (QScreen* screen : QGuiApplication::screens())
        layout.monitors.push_back({.geometry = screen->geometry(), .pixelRatio = screen->devicePixelRatio()});
    const IconSourceFolders folders{
        .config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString(),
        .desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString()};
    return makeIconSource(chooseIconSource(sessionDesktopHints()), folders, layout);
}

}  // namespace verdany
