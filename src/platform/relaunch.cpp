/*
 * Describes a second copy of the running program and launches it detached. `current` gathers the
 * program's path and this process's environment, `of` filters out the variables tied to this
 * start, and `start` hands the result to QProcess. Nothing is launched before `start`, so a caller
 * can still fill in `arguments`, which both builders leave empty.
 */
#include "platform/relaunch.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "base/log.h"

namespace verdany {
namespace {

// An entry without '=' is compared whole, since find then gives npos. The full name must match:
// "DESKTOP_STARTUP_ID=x" is dropped, "DESKTOP_STARTUP_ID2=x" stays.
bool startOnlyEntry(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    return std::any_of(std::begin(Relaunch::startOnly), std::end(Relaunch::startOnly),
                       [&](const char* only) { return name == only; });
}

QStringList strings(const std::vector<std::string>& list) {
    QStringList made;
    for (const std::string& item : list) made << QString::fromStdString(item);
    return made;
}

}  // namespace

Relaunch Relaunch::of(const std::string& program, const std::vector<std::string>& environment) {
    Relaunch relaunch{.program = program};
    std::copy_if(environment.begin(), environment.end(), std::back_inserter(relaunch.environment),
                 [](const std::string& entry) { return !startOnlyEntry(entry); });
    return relaunch;
}

// Needs the application object to exist, as Qt takes the program's path from it.
Relaunch Relaunch::current() {
    std::vector<std::string> environment;
    for (const QString& entry : QProcessEnvironment::systemEnvironment().toStringList())
        environment.push_back(entry.toStdString());
    return of(QCoreApplication::applicationFilePath().toStdString(), environment);
}

std::optional<int64_t> Relaunch::start() const {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(strings(arguments));
    QProcessEnvironment environment;
    for (const std::string& entry : this->environment) {
        // The first '=' splits the entry, so "A=b=c" gives A the value "b=c". Entries without a
        // name or without '=' are skipped; of two with the same name the later wins.
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        environment.insert(QString::fromStdString(entry.substr(0, equals)),
                           QString::fromStdString(entry.substr(equals + 1)));
    }
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        log("Verdany non si riapre: " + program + " non parte (" + process.errorString().toStdString() + ")");
        return std::nullopt;
    }
    log("Verdany si riapre: processo " + std::to_string(pid));
    return pid;
}

}  // namespace verdany
