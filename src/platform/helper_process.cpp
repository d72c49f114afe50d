/*
 * Runs a child process on the calling thread and sorts out how it ended. A loop alternates short
 * waits with collecting output and checking three limits: output size, cancel flag and deadline.
 * The first limit found hit stops the child and leaves the loop. The verdict is drawn afterwards
 * from the flags and the exit status.
 */
#include "platform/helper_process.h"

#include <chrono>

#include <QProcess>
#include <QStringList>

namespace verdany {
namespace {

// How often the wait looks at the watchdog, the cancel flag and the amount written.
constexpr int kPollMs = 50;
// How long a terminated child may take to go before it is killed.
constexpr int kGraceMs = 2000;

// Can hold the caller for two grace periods, about 4 seconds, when the child ignores the request
// to end.
void stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(kGraceMs)) {
        process.kill();
        process.waitForFinished(kGraceMs);
    }
}

}  // namespace

HelperRun runHelper(const std::string& program, const std::vector<std::string>& arguments,
                    const HelperOptions& options) {
    HelperRun run;
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    process.start(QString::fromStdString(program), args, QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        run.startError = process.errorString().toStdString();
        return run;
    }

    // Counted from a successful start, on the steady clock, so setting the system time neither
    // shortens nor extends it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(options.timeoutSeconds));
    bool timedOut = false;
    bool cancelled = false;
    bool overflowed = false;
    auto take = [&] {
        run.out += process.readAllStandardOutput().toStdString();
        run.err += process.readAllStandardError().toStdString();
        // Tested after appending, so the strings can end up longer than the limit; exactly the
        // limit still passes.
        if (run.out.size() > options.maxOutputBytes || run.err.size() > options.maxOutputBytes)
            overflowed = true;
    };
    // Qt's wait reads both pipes as either fills, so the child never blocks on a full one.
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(kPollMs);
        take();
        // A child that ended during the wait is judged by its exit status, even if the deadline
        // passed meanwhile.
        if (process.state() == QProcess::NotRunning) break;
        if (overflowed) {
            stop(process);
            break;
        }
        if (options.cancel && options.cancel->load()) {
            cancelled = true;
            stop(process);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            stop(process);
            break;
        }
    }
    // Picks up what the child wrote while it was being stopped, which can still set `overflowed`.
    take();

    // Overflow outranks the other causes. A child that answers the watchdog with a normal exit
    // still counts as signalled, and `exitCode` stays -1.
    if (overflowed) {
        run.end = HelperRun::End::overflowed;
    } else if (cancelled) {
        run.end = HelperRun::End::cancelled;
    } else if (timedOut || process.exitStatus() == QProcess::CrashExit) {
        run.end = HelperRun::End::signalled;
    } else {
        run.end = HelperRun::End::exited;
        run.exitCode = process.exitCode();
    }
    return run;
}

}  // namespace verdany
