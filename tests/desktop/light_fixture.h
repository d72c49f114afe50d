/*
 * Builds a DesktopLight on the services of a desktop test, with fixed answers for the rest: the
 * plants count as loaded, there is no first screen, the clock text stays at 12:00:00 and the icon
 * source is a NoIconSource.
 */
#pragma once

#include <memory>
#include <string>

#include "desktop/desktop_fixture.h"
#include "desktop/desktop_light.h"
#include "desktop/no_icon_source.h"

namespace verdany::test {

// The light of a desktop test's plants, over a desktop whose icons are never read.
inline std::unique_ptr<DesktopLight> quietLight(DesktopTest& t) {
    // The scenes and time pointers are dereferenced here, so the fixture must have created both
    // before this call.
    return std::make_unique<DesktopLight>(
        DesktopLight::Services{.desk = t.desk,
                               .screen = t.screen,
                               .scenes = *t.scenes,
                               .garden = t.garden,
                               .time = *t.time,
                               .jobs = t.jobs,
                               .work = t.work,
                               .settings = t.settings,
                               .clock = t.clock(),
                               .clockText = [](double) { return std::string("12:00:00"); },
                               .plantsLoaded = [] { return true; },
                               .firstScreen = [] { return std::optional<DesktopLight::FirstScreen>(); },
                               .iconSource = [] { return std::make_shared<NoIconSource>("prova"); }});
}

}  // namespace verdany::test
