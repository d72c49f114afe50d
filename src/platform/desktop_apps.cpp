/*
 * Finds the applications that can open a type of file and starts one of them. `find` walks the
 * given folders, usually those from `folders`, and passes the text of each entry file to `parse`,
 * which keeps only shown applications listing the type. `open` turns the entry's command line into
 * separate words through `arguments` and starts the first word as a detached process with the rest
 * as its arguments. Nothing is cached, so each search reads the entries from disk again.
 */
#include "platform/desktop_apps.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "base/log.h"
#include "platform/xdg_folders.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// Empty parts are dropped, so the usual closing semicolon adds no entry: "a/b;c/d;" gives two
// parts.
std::vector<std::string> splitList(std::string_view value) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : value) {
        if (c == ';') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::optional<DesktopApp> DesktopApps::parse(std::string_view text, const std::string& id,
                                             const std::string& mimeType) {
    bool inEntry = false;
    std::string type, name, exec;
    bool hidden = false, listed = false;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string clean = trimmed(line);
        if (clean.empty() || clean[0] == '#') continue;
        if (clean[0] == '[') {
            // Other groups, such as those for desktop actions, carry a Name and an Exec of their
            // own, which must not replace the application's.
            inEntry = clean == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        // Only the first equals sign separates key from value, so a command such as "env A=1
        // viewer %f" stays whole.
        const size_t equals = clean.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmed(std::string_view(clean).substr(0, equals));
        const std::string value = trimmed(std::string_view(clean).substr(equals + 1));
        if (key == "Type") type = value;
        // The key must match exactly, so translated names such as Name[it] are passed over and the
        // plain one is shown.
        if (key == "Name") name = value;
        if (key == "Exec") exec = value;
        if ((key == "NoDisplay" || key == "Hidden") && value == "true") hidden = true;
        if (key == "MimeType") {
            const std::vector<std::string> types = splitList(value);
            listed = std::find(types.begin(), types.end(), mimeType) != types.end();
        }
    }
    if (type != "Application" || name.empty() || exec.empty() || hidden || !listed) return std::nullopt;
    return DesktopApp{id, name, exec};
}

std::vector<std::string> DesktopApps::arguments(const std::string& exec, const fs::path& file) {
    std::vector<std::string> out;
    bool placed = false;
    const QString path = QString::fromStdString(file.string());
    for (const QString& word : QProcess::splitCommand(QString::fromStdString(exec))) {
        if (word == "%f" || word == "%F" || word == "%u" || word == "%U") {
            if (!placed) {
                const bool url = word == "%u" || word == "%U";
                out.push_back(
                    (url ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) : path).toStdString());
                placed = true;
            }
            continue;
        }
        // The remaining field codes (%i, %c, %k and the deprecated ones) have no value here.
        if (word.size() == 2 && word[0] == '%' && word[1] != '%') continue;
        QString plain = word;
        // A doubled percent sign stands for a literal one: "--zoom=50%%" becomes "--zoom=50%".
        plain.replace("%%", "%");
        out.push_back(plain.toStdString());
    }
    // An empty command stays empty, so the file itself never ends up as the program to run; `open`
    // then returns false.
    if (!placed && !out.empty()) out.push_back(path.toStdString());
    return out;
}

std::vector<DesktopApp> DesktopApps::find(const std::string& mimeType, const std::vector<fs::path>& folders) {
    std::vector<DesktopApp> apps;
    std::set<std::string> seen;
    for (const fs::path& folder : folders) {
        std::error_code error;
        // A folder that does not exist sets `error` at construction, so it is skipped and the
        // search goes on with the next.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() != ".desktop" || !it->is_regular_file(error)) continue;
            // Entries in sub-folders take the folder names into their id: kde4/okular.desktop is
            // kde4-okular.desktop.
            std::string id = fs::relative(it->path(), folder, error).string();
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is recorded before the entry is parsed, so a user's own entry that is hidden
            // or lists other types also masks the system entry of the same id.
            if (!seen.insert(id).second) continue;
            std::ifstream in(it->path());
            std::stringstream text;
            text << in.rdbuf();
            if (std::optional<DesktopApp> app = parse(text.str(), id, mimeType)) apps.push_back(*app);
        }
    }
    // A stable sort keeps applications of equal name in the order of their folders.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const DesktopApp& a, const DesktopApp& b) { return a.name < b.name; });
    return apps;
}

std::vector<fs::path> DesktopApps::folders() {
    std::vector<fs::path> out{XdgFolders::dataHome() / "applications"};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset, and both fall back to the standard's default folders.
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::string part;
    std::istringstream parts(list);
    while (std::getline(parts, part, ':'))
        if (!part.empty() && fs::path(part).is_absolute()) out.push_back(fs::path(part) / "applications");
    return out;
}

bool DesktopApps::open(const DesktopApp& app, const fs::path& file) {
    const std::vector<std::string> words = arguments(app.exec, file);
    if (words.empty()) return false;
    QStringList rest;
    for (size_t i = 1; i < words.size(); ++i) rest << QString::fromStdString(words[i]);
    const bool started = QProcess::startDetached(QString::fromStdString(words.front()), rest);
    log("apri " + file.filename().string() + " con " + app.id + (started ? "" : ": non parte"));
    return started;
}

}  // namespace verdany
