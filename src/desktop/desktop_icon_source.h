#pragma once

#include <string>
#include <variant>

#include "desktop/desktop_icons.h"
#include "platform/helper_process.h"

namespace verdany {

// Where the desktop icons are read from: the file manager that draws them on the running desktop. Each
// source turns what its desktop keeps into one answer of `DesktopIcons::parse`: a "size" line with the
// icon size and the label text size in points, then one "x,y" line per item with its centre in Qt's
// global points.
class DesktopIconSource {
public:
    using Answer = std::variant<std::string, DesktopIcons::Failure>;

    virtual ~DesktopIconSource() = default;

    // The desktop's name in the log.
    virtual std::string name() const = 0;
    // The answer, or why there is none. Blocking, on the reading's queue; a helper program it runs is
    // run with `helper`.
    virtual Answer answer(const HelperOptions& helper) = 0;
};

}  // namespace verdany
