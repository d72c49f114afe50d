#pragma once

#include <string>
#include <utility>

#include "desktop/desktop_icon_source.h"

namespace verdany {

// The source of a desktop that draws no icons a program can find: every reading fails with `why`, and
// the plants grow as if the desktop were bare.
class NoIconSource : public DesktopIconSource {
public:
    explicit NoIconSource(std::string why) : why_(std::move(why)) {}
    std::string name() const override { return "nessuna"; }
    Answer answer(const HelperOptions&) override {
        return DesktopIcons::Failure{"nessuna fonte di icone: " + why_};
    }

private:
    std::string why_;
};

}  // namespace verdany
