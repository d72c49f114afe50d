#include "platform/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace verdany {
namespace {

int pipeEnds[2] = {-1, -1};

void handle(int signal) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a quit request, so a failed write loses nothing.
    [[maybe_unused]] ssize_t n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool installQuitSignals(std::function<void(int signal)> received) {
    if (pipeEnds[0] >= 0) return false;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [received = std::move(received)] {
        unsigned char byte;
        while (::read(pipeEnds[0], &byte, 1) == 1) received(byte);
    });
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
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
