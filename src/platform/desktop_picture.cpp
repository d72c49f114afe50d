/*
 * Finds the wallpaper file by looking where the session's desktop keeps it. `read` tests the
 * desktop names in a fixed order, and the first match settles the outcome: a failure there gives a
 * problem text and does not fall through to another desktop. The raw text comes from gsettings or
 * a configuration file, one parser per desktop picks the entry, and `localFile` turns its value
 * into a path for all three parsers.
 */
#include "platform/desktop_picture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include "platform/xdg_folders.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// An unreadable file and an empty one both give "", which `read` reports as a missing
// configuration.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // A configuration file is small; a larger one is not what it should be.
    std::string text;
    // Reads at most 1 MiB (1 << 20 = 1048576 bytes); a longer text is cut there, not refused. A
    // short read sets the stream's fail state, but gcount() still holds the bytes that arrived.
    text.resize(1 << 20);
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    return text;
}

// A GVariant string as gsettings prints it, quotes and escapes taken off.
std::string gvariantString(const std::string& text) {
    QString s = QString::fromStdString(text).trimmed();
    // The trim comes first because a trailing newline would hide the closing quote. Quotes go only
    // as a matching pair, so unquoted text passes with just its outer blanks removed.
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) {
        s = s.mid(1, s.size() - 2);
        s.replace("\\'", "'").replace("\\\\", "\\");
    }
    return s.toStdString();
}

std::optional<fs::path> localFile(const std::string& uriOrPath) {
    const QString text = QString::fromStdString(uriOrPath).trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith('/')) return fs::path(text.toStdString());
    const QUrl url(text);
    if (!url.isLocalFile()) return std::nullopt;
    return fs::path(url.toLocalFile().toStdString());
}

// The largest picture of a Plasma wallpaper package, by the pixels its "WxH" file name names.
std::optional<fs::path> largestInPackage(const fs::path& package) {
    std::error_code error;
    std::optional<fs::path> best;
    long long bestPixels = -1;
    // The error_code forms keep a missing or unreadable folder from throwing. An error at the
    // start skips the loop and gives none; a later one ends it with the best picture so far.
    for (fs::directory_iterator it(package / "contents" / "images", error), end; !error && it != end;
         it.increment(error)) {
        const QString stem = QString::fromStdString(it->path().stem().string());
        const QStringList sides = stem.split('x');
        // "1920x1080" counts 2073600 pixels. A name without two numeric sides counts 0, which
        // still beats the initial -1, so such a file is chosen when no sized one is there.
        const long long pixels = sides.size() == 2 ? sides[0].toLongLong() * sides[1].toLongLong() : 0;
        // Directory order is unspecified; on equal pixels the smaller path wins, so the same
        // folder gives the same picture each time.
        if (pixels > bestPixels || (pixels == bestPixels && best && it->path() < *best)) {
            best = it->path();
            bestPixels = pixels;
        }
    }
    return best;
}

std::string runGsettings(const std::string& schema, const std::string& key) {
    QProcess process;
    process.start("gsettings", {"get", QString::fromStdString(schema), QString::fromStdString(key)});
    // waitForFinished is also false when the program could not start, so a system without
    // gsettings ends here too. The time limit applies to each call, and `read` makes three in a
    // row for GNOME.
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        // Gives the killed process a moment to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished(500);
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}

// Compares whole names, ignoring case: "ubuntu:GNOME" matches "GNOME", while "GNOME-Classic" alone
// does not.
bool names(const std::string& desktops, const QString& name) {
    for (const QString& part : QString::fromStdString(desktops).split(':'))
        if (part.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

DesktopPicture::Session DesktopPicture::Session::current() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // A std::string must not be built from a null pointer, so an unset variable becomes "".
    return {
        .desktop = desktop ? desktop : "", .configHome = XdgFolders::configHome(), .gsettings = runGsettings};
}

DesktopPicture DesktopPicture::read(const Session& session) {
    if (names(session.desktop, "GNOME") || names(session.desktop, "Unity")) {
        // Calling an empty std::function would throw, so a session without a reader is reported
        // instead.
        if (!session.gsettings) return {std::nullopt, "GNOME senza gsettings"};
        const char* schema = "org.gnome.desktop.background";
        std::optional<fs::path> file = gnomePicture(
            session.gsettings(schema, "picture-uri"), session.gsettings(schema, "picture-uri-dark"),
            session.gsettings("org.gnome.desktop.interface", "color-scheme"));
        if (!file) return {std::nullopt, "GNOME non indica un file in picture-uri"};
        return {file, {}};
    }
    if (names(session.desktop, "KDE")) {
        const fs::path config = session.configHome / "plasma-org.kde.plasma.desktop-appletsrc";
        const std::string text = fileText(config);
        if (text.empty()) return {std::nullopt, "KDE senza " + config.filename().string()};
        std::optional<fs::path> file = plasmaPicture(text);
        if (!file) return {std::nullopt, "KDE non indica un'immagine in " + config.filename().string()};
        return {file, {}};
    }
    if (names(session.desktop, "XFCE")) {
        const fs::path config = session.configHome / "xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml";
        const std::string text = fileText(config);
        if (text.empty()) return {std::nullopt, "Xfce senza " + config.filename().string()};
        std::optional<fs::path> file = xfcePicture(text);
        if (!file) return {std::nullopt, "Xfce non indica un'immagine in " + config.filename().string()};
        return {file, {}};
    }
    return {std::nullopt, session.desktop.empty()
                              ? std::string("nessun desktop noto (XDG_CURRENT_DESKTOP vuoto)")
                              : "desktop " + session.desktop + " non conosciuto"};
}

std::optional<fs::path> DesktopPicture::gnomePicture(const std::string& light, const std::string& dark,
                                                     const std::string& colorScheme) {
    if (gvariantString(colorScheme) == "prefer-dark") {
        // A dark picture that is empty or not a local file falls through to the light one. A
        // failed color-scheme query arrives as "" and so counts as light.
        if (std::optional<fs::path> file = localFile(gvariantString(dark))) return file;
    }
    return localFile(gvariantString(light));
}

std::optional<fs::path> DesktopPicture::plasmaPicture(const std::string& appletsrc) {
    std::istringstream in(appletsrc);
    std::string line;
    // True while the lines read belong to a desktop's image wallpaper group; each group header
    // sets it anew.
    bool wallpaper = false;
    while (std::getline(in, line)) {
        const QString text = QString::fromStdString(line).trimmed();
        if (text.startsWith('[')) {
            // The containment's number stands between the two tested ends, as in
            // "[Containments][1][Wallpaper][org.kde.image][General]", so any number matches.
            wallpaper =
                text.startsWith("[Containments]") && text.endsWith("[Wallpaper][org.kde.image][General]");
            continue;
        }
        if (!wallpaper || !text.startsWith("Image=")) continue;
        std::optional<fs::path> file = localFile(text.mid(6).toStdString());
        // An unusable entry does not end the search; the next wallpaper group may hold a good one.
        // The same goes for a package without pictures, which leaves `file` empty below.
        if (!file) continue;
        std::error_code error;
        if (fs::is_directory(*file, error)) file = largestInPackage(*file);
        if (file) return file;
    }
    return std::nullopt;
}

std::optional<fs::path> DesktopPicture::xfcePicture(const std::string& channelXml) {
    QXmlStreamReader xml(QByteArray::fromStdString(channelXml));
    // The first usable "image-path", returned only if no usable "last-image" follows anywhere.
    // Malformed XML makes atEnd() true, so what was found before the error still counts.
    std::optional<fs::path> older;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"property") continue;
        const auto name = xml.attributes().value("name");
        if (name != u"last-image" && name != u"image-path") continue;
        std::optional<fs::path> file = localFile(xml.attributes().value("value").toString().toStdString());
        if (!file) continue;
        if (name == u"last-image") return file;
        if (!older) older = file;
    }
    return older;
}

}  // namespace verdany
