/*
 * Turns the settings texts of PCManFM and libfm into the lines an icon source answers with: one
 * "size" line with icon and text size, then one line per placed item with its icon's centre.
 * `answer` does the reading and decides which failures matter, while `answerFrom` works on the
 * texts alone and touches no disk. The two meet in a list that keeps one entry per monitor, so
 * that an item's pixels are scaled and shifted by the monitor its file belongs to.
 */
#include "desktop/pcmanfm_icon_source.h"

#include <algorithm>
#include <cmath>

#include "base/c_format.h"
#include "base/decimal.h"
#include "desktop/key_file.h"
#include "store/file_io.h"

namespace verdany {
namespace {

// Settings files are small; a larger one is not PCManFM's and is not read.
constexpr size_t kMostBytes = size_t{1} << 20;

// The size in points of a Pango font description such as "Sans Bold 12"; none without one.
std::optional<double> fontPoints(const std::string& font) {
    // The size is the last word: "Sans Bold 12" gives 12, while "Sans Bold" leaves "Bold", which
    // is no number, and so gives none.
    const size_t space = font.rfind(' ');
    const std::optional<int64_t> size =
        parseDecimal(space == std::string::npos ? font : font.substr(space + 1));
    if (!size || *size <= 0 || *size > 200) return std::nullopt;
    return static_cast<double>(*size);
}

}  // namespace

PcmanfmIconSource::PcmanfmIconSource(Files files, DesktopLayout layout)
    : files_(std::move(files)), layout_(std::move(layout)) {}

std::string PcmanfmIconSource::answerFrom(const std::vector<std::optional<std::string>>& desktopItems,
                                          std::string_view libfm, const DesktopLayout& layout) {
    double iconPixels = defaultIconSize;
    const KeyFile settings = KeyFile::parse(libfm);
    if (const KeyFile::Group* ui = settings.group("ui")) {
        if (std::optional<std::string> big = ui->value("big_icon_size")) {
            const std::optional<int64_t> size = parseDecimal(*big);
            // A size outside 1 to 512 leaves the default of 48 in place.
            if (size && *size > 0 && *size <= 512) iconPixels = static_cast<double>(*size);
        }
    }
    // The answer has a single size line for all monitors, so both sizes are scaled by the first
    // monitor's ratio.
    const double firstRatio = layout.monitors.empty() ? 1.0 : layout.monitors.front().pixelRatio;

    std::optional<double> textPoints;
    std::string centres;
    for (size_t m = 0; m < desktopItems.size() && m < layout.monitors.size(); ++m) {
        if (!desktopItems[m]) continue;
        const DesktopLayout::Monitor& monitor = layout.monitors[m];
        const double ratio = monitor.pixelRatio > 0 ? monitor.pixelRatio : 1.0;
        for (const KeyFile::Group& group : KeyFile::parse(*desktopItems[m]).groups) {
            if (group.name == "*") {
                // The first font with a usable size wins; one without leaves the choice to a later
                // monitor's file.
                if (std::optional<std::string> font = group.value("desktop_font"); font && !textPoints)
                    textPoints = fontPoints(*font);
                continue;
            }
            const std::optional<std::string> xs = group.value("x");
            const std::optional<std::string> ys = group.value("y");
            if (!xs || !ys) continue;
            const std::optional<int64_t> x = parseDecimal(*xs);
            const std::optional<int64_t> y = parseDecimal(*ys);
            if (!x || !y || std::abs(*x) > 1'000'000 || std::abs(*y) > 1'000'000) continue;
            // With 48-pixel icons, an item at 100,50 has its centre at 158,81 pixels; at ratio 2
            // on a monitor at 0,0 that is written as "79.00,40.50".
            const double px = static_cast<double>(*x) + cellHalfWidth;
            const double py = static_cast<double>(*y) + iconTop + iconPixels / 2;
            centres +=
                cFormat("%.2f,%.2f\n", monitor.geometry.x() + px / ratio, monitor.geometry.y() + py / ratio);
        }
    }
    // Pango's points are 1/72 inch at the X server's 96 dots per inch.
    const double text = textPoints.value_or(12) * 96 / 72 / firstRatio;
    // Written last but placed first, since the font may turn up in any of the files. Icons of 48
    // pixels and a 12-point font give "size 24.00 8.00" at ratio 2.
    return cFormat("size %.2f %.2f\n", iconPixels / firstRatio, text) + centres;
}

DesktopIconSource::Answer PcmanfmIconSource::answer(const HelperOptions&) {
    std::vector<std::optional<std::string>> items;
    for (size_t m = 0; m < layout_.monitors.size(); ++m) {
        const std::filesystem::path file = files_.profile / cFormat("desktop-items-%zu.conf", m);
        file_io::ReadResult read = file_io::readFile(file, kMostBytes);
        if (read.ok()) {
            items.emplace_back(std::move(read.bytes));
        } else if (read.status == file_io::ReadResult::Status::missing) {
            // A missing file still takes its place in the list, or the files after it would be
            // matched with the wrong monitors.
            items.emplace_back(std::nullopt);
        } else {
            return DesktopIcons::Failure{"file delle icone di PCManFM illeggibile: " + file.string()};
        }
    }
    // Unlike the item files, settings that can't be read for whatever reason don't fail the
    // answer: the empty text leads to the default icon size.
    file_io::ReadResult libfm = file_io::readFile(files_.libfm, kMostBytes);
    return answerFrom(items, libfm.ok() ? libfm.bytes : std::string(), layout_);
}

}  // namespace verdany
