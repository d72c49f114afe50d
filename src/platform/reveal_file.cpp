/*
 * Asks a file manager over D-Bus to show a file selected, and opens the file's folder when that
 * fails. With no bus connection the fallback runs inside `revealFile` itself; otherwise the
 * outcome arrives later through the event loop, as a reply or an error. Each of these paths logs
 * first and then reports to `done` once, so a caller must be ready for `done` both before and
 * after `revealFile` returns.
 */
#include "platform/reveal_file.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

#include "base/log.h"

namespace verdany {
namespace {

// Bounds the wait for an answer: a call still unanswered after 5 seconds ends as an error, which
// opens the folder instead.
constexpr int callTimeoutMs = 5000;

void openFolderInstead(const std::filesystem::path& file, const RevealOptions& options,
                       const std::string& reason) {
    const std::filesystem::path folder = file.parent_path();
    const bool opened =
        options.openFolder
            ? options.openFolder(folder)
            : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    // Logged before `done` runs, whether or not the folder opened.
    log("mostra " + file.filename().string() + ": " + reason + "; " +
        (opened ? "aperta la cartella " + folder.string() : "nemmeno la cartella si apre"));
    if (options.done) options.done(opened ? RevealWay::folder : RevealWay::none);
}

}  // namespace

void revealFile(const std::filesystem::path& file, RevealOptions options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!options.busAddress.empty()) {
        // A named connection is made once and kept by Qt; later calls with the same address share it.
        const QString address = QString::fromStdString(options.busAddress);
        bus = QDBusConnection::connectToBus(address, "verdany-reveal-" + address);
    }
    if (!bus.isConnected()) {
        openFolderInstead(file, options, "nessun bus di sessione");
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string()))
                            .toString(QUrl::FullyEncoded)}
         << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    // The lambda owns copies of the file and the options, since the caller's frame is gone when
    // the answer comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [file, options = std::move(options)](QDBusPendingCallWatcher* finished) {
                         // The watcher has no parent, so it must free itself; deferred, because it
                         // is still emitting this signal.
                         finished->deleteLater();
                         if (finished->isError()) {
                             openFolderInstead(file, options,
                                               "ShowItems non riuscito (" +
                                                   finished->error().message().toStdString() + ")");
                             return;
                         }
                         log("mostra " + file.filename().string() + " nel file manager");
                         if (options.done) options.done(RevealWay::fileManager);
                     });
}

}  // namespace verdany
