/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call made from the Qt event loop and, when deadlines are
 * given, ends the process if quitting stalls. The handler records the signal, writes it to a pipe
 * and posts a semaphore. The pipe wakes a socket notifier, which calls `received`; the semaphore
 * wakes a watchdog thread, which works without the event loop and so notices when that is stuck.
 * Pipe and semaphore must exist before the handlers are installed.
 */
#include "platform/quit_signals.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "base/c_format.h"
#include "base/log.h"

namespace verdany {
namespace {

int pipeEnds[2] = {-1, -1};
// Posted by the handler for every signal; the watchdog waits on it.
sem_t signalled;
std::atomic<int> firstSignal{0};
// Set just before `received` is called: it shows that the event loop got to the signal, not that
// quitting has finished.
std::atomic<bool> answered{false};

// Runs in signal context, so it keeps to async-signal-safe calls such as write and sem_post: no
// logging, locking or allocation. errno is put back for the code that was interrupted.
void handle(int signal) {
    int saved = errno;
    int none = 0;
    // Succeeds only while the value is still 0, so a later signal does not replace the first.
    firstSignal.compare_exchange_strong(none, signal);
    unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a quit request, so a failed write loses nothing.
    [[maybe_unused]] ssize_t n = ::write(pipeEnds[1], &byte, 1);
    sem_post(&signalled);
    errno = saved;
}

timespec after(const timespec& start, double seconds) {
    timespec at = start;
    const double whole = std::floor(seconds);
    at.tv_sec += static_cast<time_t>(whole);
    at.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
    // sem_timedwait rejects nanoseconds of a full second or more: 10.8 s plus 1.5 s is first 11 s
    // and 1.3e9 ns, then 12 s and 0.3e9 ns.
    if (at.tv_nsec >= 1'000'000'000) {
        at.tv_sec += 1;
        at.tv_nsec -= 1'000'000'000;
    }
    return at;
}

// Waits until `until` on the realtime clock; true when another signal came first.
bool anotherSignalBefore(const timespec& until) {
    for (;;) {
        if (sem_timedwait(&signalled, &until) == 0) return true;
        // An interrupted wait starts again with the same absolute time, so it does not last
        // longer.
        if (errno != EINTR) return false;
    }
}

[[noreturn]] void endNow(int signal, const char* why) {
    log(cFormat("%s ricevuto, ma %s: Verdany si chiude senza finire", signalName(signal), why));
    // The signal's own end, so that whoever waits sees the process stopped by it.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    // Reached only if raise did not end the process, for instance with the signal blocked. 128
    // plus the number is the shell's convention: 143 for SIGTERM.
    _exit(128 + signal);
}

void watch(QuitDeadlines options) {
    while (sem_wait(&signalled) != 0) {
    }
    const int signal = firstSignal.load();
    timespec start{};
    // sem_timedwait measures against the realtime clock, so the start must come from it too.
    clock_gettime(CLOCK_REALTIME, &start);
    if (anotherSignalBefore(after(start, options.answerSeconds)))
        endNow(signal, "è arrivato un secondo segnale");
    if (!answered.load()) endNow(signal, "il thread principale non risponde");
    // Both deadlines count from the first signal: with 5 and 20 seconds, this wait lasts at most
    // 15. A quit that succeeds ends the process, and this thread with it, before the wait is over.
    if (anotherSignalBefore(after(start, options.quitSeconds)))
        endNow(signal, "è arrivato un secondo segnale");
    endNow(signal, cFormat("la chiusura dura più di %.0f s", options.quitSeconds).c_str());
}

}  // namespace

bool installQuitSignals(std::function<void(int signal)> received, std::optional<QuitDeadlines> deadlines) {
    // An open pipe marks an earlier installation, which a second call leaves in place.
    if (pipeEnds[0] >= 0) return false;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (sem_init(&signalled, 0, 0) != 0) return false;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [received = std::move(received)] {
        unsigned char byte;
        // Empties the pipe, as several signals may have come; its non-blocking end makes the last
        // read fail instead of stalling the loop.
        while (::read(pipeEnds[0], &byte, 1) == 1) {
            answered = true;
            received(byte);
        }
    });
    if (deadlines) std::thread(watch, *deadlines).detach();
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    // `ok` stands last so that sigaction is still called for the remaining signals after one
    // fails.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "segnale sconosciuto";
    }
}

}  // namespace verdany
