/*
 * Builds an application delegate whose alerts, quit and GPU check are replaced by stubs, and runs
 * its queues until a test can look at a steady state. The waits process events while they poll,
 * because finished work is handed back to the main thread. Draining and event processing
 * alternate, since each can give the other something new to do.
 */
#include "quiet_delegate.h"

#include <limits>

#include "desktop/history_queue.h"
#include "guide/guide.h"
#include "platform/main_thread.h"
#include "support/qt_app.h"

namespace verdany::test {

AppDelegateAccess owned(AppDelegate& delegate) {
    return AppDelegateAccess(delegate);
}

std::unique_ptr<AppDelegate> quietDelegate(Settings& settings, bool renderers) {
    AppDelegate::Effects effects = AppDelegate::Effects::standard();
    effects.showAlert = [](const std::string&, const std::string&) {};
    effects.terminate = [] {};
    effects.probeGpu = [] { return GpuProbe{true, "prova", "4.5", ""}; };
    auto delegate = std::make_unique<AppDelegate>(settings, std::move(effects));
    owned(*delegate).loader.makeRenderer = [renderers](const GrowthModel&, std::shared_ptr<TreeRenderer>&) {
        return renderers;
    };
    return delegate;
}

void settle(AppDelegate& delegate) {
    owned(delegate).work.drain();
    EXPECT_TRUE(processEventsUntil([&] { return owned(delegate).jobs.count() == 0; }));
    // What the event loop just installed may have queued more work, which the first drain could
    // not see.
    owned(delegate).work.drain();
    historyQueue().drain();
    bool done = false;
    onMainThread([&done] { done = true; });
    EXPECT_TRUE(processEventsUntil([&] { return done; }));
}

void settleWithCyclesHeld(AppDelegate& delegate) {
    // Remembered and put back below, so a hold that the test set itself survives the wait.
    const double held = owned(delegate).time.holdUntil();
    owned(delegate).time.holdCyclesUntil(std::numeric_limits<double>::infinity());
    owned(delegate).work.drain();
    EXPECT_TRUE(processEventsUntil(
        [&] { return owned(delegate).jobs.count() == 0 && owned(delegate).windows.framesInFlight() == 0; }));
    owned(delegate).time.holdCyclesUntil(held);
    owned(delegate).work.drain();
    historyQueue().drain();
}

void endFirstRunGuide(AppDelegate& delegate) {
    if (!delegate.firstRun()) return;
    EXPECT_TRUE(processEventsUntil([&] { return owned(delegate).guide != nullptr; }));
    // The expectation above does not stop the function when the wait fails, so the pointer is
    // checked before use.
    if (!owned(delegate).guide) return;
    owned(delegate).guide->finish();
    settle(delegate);
}

}  // namespace verdany::test
