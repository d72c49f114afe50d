/*
 * Turns the icon positions stored by Caja or Nemo into a text answer: a size line, then one line
 * with an icon's centre for each position that can be used. answer gathers the input, which is the
 * metadata file and the output of one gio run over the desktop files, and hands both to
 * answerFrom. That parses them into one list and converts each entry with centre. answerFrom works
 * from its arguments alone, so the parsing can run without gio or a desktop.
 */
#include "desktop/gio_icon_source.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include <QStandardPaths>

#include "base/c_format.h"
#include "base/decimal.h"
#include "desktop/key_file.h"
#include "store/file_io.h"

namespace verdany {
namespace {

constexpr size_t kMostMetadataBytes = size_t{1} << 20;

// at stays empty when no usable position was found, and centre then writes nothing. monitor is 0
// unless one is named; -1 marks an unreadable number, which centre rejects for Nemo.
struct Placed {
    std::optional<Point> at;
    int64_t monitor = 0;
};

// "120,64" gives the point (120, 64). A missing comma, a part that parseDecimal rejects or a
// coordinate beyond a million gives no position.
std::optional<Point> position(std::string_view text) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<int64_t> x = parseDecimal(text.substr(0, comma));
    const std::optional<int64_t> y = parseDecimal(text.substr(comma + 1));
    if (!x || !y || std::abs(*x) > 1'000'000 || std::abs(*y) > 1'000'000) return std::nullopt;
    return Point{static_cast<double>(*x), static_cast<double>(*y)};
}

// Without blanks and line ends on either side.
std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string centre(const Placed& item, GioIconSource::Manager manager, const DesktopLayout& layout) {
    if (!item.at || layout.monitors.empty()) return {};
    // Caja's desktop is one window over the X screen, whose origin is Qt's; Nemo's has one per monitor.
    QRect origin(0, 0, 0, 0);
    double ratio = layout.monitors.front().pixelRatio;
    if (manager == GioIconSource::Manager::nemo) {
        if (item.monitor < 0 || item.monitor >= static_cast<int64_t>(layout.monitors.size())) return {};
        const DesktopLayout::Monitor& m = layout.monitors[static_cast<size_t>(item.monitor)];
        origin = m.geometry;
        ratio = m.pixelRatio;
    }
    if (!(ratio > 0)) ratio = 1;
    // The stored corner becomes a centre by adding 24 pixels. Only this pixel part is divided by
    // the ratio, since the monitor's origin is already in Qt's units: x 100 at ratio 2 on a
    // monitor starting at 1920 gives 1920 + 124 / 2 = 1982.
    const double half = GioIconSource::iconPixels / 2;
    return cFormat("%.2f,%.2f\n", origin.x() + (item.at->x + half) / ratio,
                   origin.y() + (item.at->y + half) / ratio);
}

}  // namespace

GioIconSource::GioIconSource(Setup setup) : setup_(std::move(setup)) {}

std::string GioIconSource::answerFrom(std::string_view gioInfo, std::string_view desktopMetadata,
                                      Manager manager, const DesktopLayout& layout) {
    const std::string positionKey = manager == Manager::caja ? "caja-icon-position" : "nemo-icon-position";
    const std::string monitorKey = "nemo-monitor";
    std::vector<Placed> items;

    size_t start = 0;
    bool inItem = false;
    while (start < gioInfo.size()) {
        size_t end = gioInfo.find('\n', start);
        if (end == std::string_view::npos) end = gioInfo.size();
        const std::string_view line = gioInfo.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("uri: ")) {
            items.emplace_back();
            inItem = true;
            continue;
        }
        const std::string_view attribute = trimmed(line);
        // Attributes belong to the latest uri line. Before the first one the list is empty, and
        // back() below would be undefined.
        if (!inItem || !attribute.starts_with("metadata::")) continue;
        const size_t colon = attribute.find(": ");
        if (colon == std::string_view::npos) continue;
        // The 10 characters skipped are the prefix "metadata::", so the key compares with the bare
        // names above.
        const std::string_view key = attribute.substr(10, colon - 10);
        const std::string_view value = trimmed(attribute.substr(colon + 2));
        if (key == positionKey) items.back().at = position(value);
        if (key == monitorKey) items.back().monitor = parseDecimal(value).value_or(-1);
    }
    for (const KeyFile::Group& group : KeyFile::parse(desktopMetadata).groups) {
        Placed item;
        if (std::optional<std::string> at = group.value(positionKey)) item.at = position(*at);
        if (std::optional<std::string> monitor = group.value(monitorKey))
            item.monitor = parseDecimal(*monitor).value_or(-1);
        if (item.at) items.push_back(item);
    }

    const double ratio = layout.monitors.empty() ? 1.0 : std::max(layout.monitors.front().pixelRatio, 0.01);
    // Font points become pixels at 96 to the inch, so at ratio 1 the line reads "size 48.00
    // 13.33".
    std::string answer = cFormat("size %.2f %.2f\n", iconPixels / ratio, fontPoints * 96 / 72 / ratio);
    for (const Placed& item : items) answer += centre(item, manager, layout);
    return answer;
}

DesktopIconSource::Answer GioIconSource::answer(const HelperOptions& helper) {
    const std::string manager = setup_.manager == Manager::caja ? "caja" : "nemo";
    file_io::ReadResult metadata =
        file_io::readFile(setup_.config / manager / "desktop-metadata", kMostMetadataBytes);

    std::vector<std::string> files;
    std::error_code error;
    // A folder that cannot be opened leaves the list empty; gio is then not run and the answer
    // rests on the metadata file alone.
    for (const auto& entry : std::filesystem::directory_iterator(setup_.desktop, error))
        files.push_back(entry.path().string());
    // Directory order is unspecified, so the sort must come before the cut for the same files to
    // be kept on each run.
    std::sort(files.begin(), files.end());
    if (files.size() > mostFiles) files.resize(mostFiles);

    std::string info;
    if (!files.empty()) {
        const QString gio = QStandardPaths::findExecutable("gio");
        if (gio.isEmpty()) return DesktopIcons::Failure{"gio non avviato: programma non trovato"};
        // The "--" ends the options, so no path is taken for one.
        std::vector<std::string> args{"info", "-a",
                                      "metadata::" + manager + "-icon-position,metadata::nemo-monitor", "--"};
        args.insert(args.end(), files.begin(), files.end());
        HelperRun run = runHelper(gio.toStdString(), args, helper);
        switch (run.end) {
            case HelperRun::End::notStarted:
                return DesktopIcons::Failure{"gio non avviato: " + run.startError};
            case HelperRun::End::signalled:
                return DesktopIcons::Failure{
                    cFormat("il file manager non ha risposto in %.0f s", helper.timeoutSeconds)};
            case HelperRun::End::cancelled:
                return DesktopIcons::Failure{"lettura delle icone interrotta"};
            case HelperRun::End::overflowed:
                return DesktopIcons::Failure{"risposta di gio troppo lunga"};
            case HelperRun::End::exited:
                break;
        }
        // gio reports a file that vanished meanwhile and goes on with the others.
        if (run.exitCode != 0 && run.out.empty())
            return DesktopIcons::Failure{"errore gio: " + std::string(trimmed(run.err))};
        info = std::move(run.out);
    }
    // A failed read of the metadata file counts as an empty one, so the icons that gio reported
    // still get their lines.
    return answerFrom(info, metadata.ok() ? metadata.bytes : std::string(), setup_.manager, setup_.layout);
}

}  // namespace verdany
