#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "app/app_delegate_access.h"

namespace verdany {

class Settings;

namespace test {

// The application's objects behind a delegate, as the tests reach them.
AppDelegateAccess owned(AppDelegate& delegate);

// A delegate over `settings` whose alerts and quit are dropped and whose OpenGL check passes;
// `renderers` says whether plants get (stand-in) renderers.
std::unique_ptr<AppDelegate> quietDelegate(Settings& settings, bool renderers = true);

// Lets the main thread install what the queues hand back and waits for the work queue, the jobs, the
// history queue and then the main thread, so that quiet edits that hand cards back without counting as
// jobs have landed too.
void settle(AppDelegate& delegate);

// As `settle`, with no cycle starting meanwhile and every frame on its way read back: a plant's short
// first cycle may come due while frames are read back, and what a test sees is then what its launch or
// quit did.
void settleWithCyclesHeld(AppDelegate& delegate);

// A first launch's guide comes a second after the launch; this waits for it and ends it at once, so
// that its tick and its natural speed leave a test's cases alone. Nothing on a later launch.
void endFirstRunGuide(AppDelegate& delegate);

// What `body` printed.
template <class Body>
std::string printed(Body body) {
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace test
}  // namespace verdany
