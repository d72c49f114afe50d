/*
 * Three separate queries, two of them parsed from small Linux text files and one put together from
 * what Qt reports. They share no state, and a file that cannot be opened gives an empty string or
 * no value, not an exception.
 */
#include "platform/system_info.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <QString>
#include <QSysInfo>

namespace verdany {

std::string machineModelName(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string bytes(256, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A read that ends before 256 bytes sets the stream's fail state, but gcount() still holds
    // what arrived: 11 bytes leave a string of 11, none an empty one.
    bytes.resize(static_cast<size_t>(in.gcount()));
    size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' ')) {
        bytes.pop_back();
    }
    // Invalid byte sequences become U+FFFD, as the name is shown and logged as text.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string systemVersionText() {
    std::string pretty = QSysInfo::prettyProductName().toStdString();
    std::string kernel = QSysInfo::kernelType().toStdString();
    if (!kernel.empty()) kernel[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kernel[0])));
    return pretty + ", " + kernel + " " + QSysInfo::kernelVersion().toStdString();
}

std::optional<int64_t> physicalFootprintBytes() {
    std::ifstream in("/proc/self/status");
    if (!in) return std::nullopt;
    std::optional<int64_t> anonymous;
    int64_t swapped = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int64_t kilobytes = 0;
        // Lines whose second field is not a number are skipped; the unit after the number is not
        // read.
        if (!(fields >> name >> kilobytes)) continue;
        if (name == "RssAnon:") anonymous = kilobytes * 1024;
        if (name == "VmSwap:") swapped = kilobytes * 1024;
    }
    // The anonymous figure is required, while a missing swap line counts as 0: 2048 and 512 kB
    // give 2621440 bytes.
    if (!anonymous) return std::nullopt;
    return *anonymous + swapped;
}

}  // namespace verdany
