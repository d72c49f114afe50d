/*
 * Asks the file manager over D-Bus to select a file, and opens the containing folder when that
 * fails. The call is asynchronous, so the fallback runs either at once, when there is no session
 * bus, or later from the reply handler, which needs a running event loop.
 */
#include "platform/file_reveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include "base/log.h"

namespace verdany {
namespace {

// How long a file manager may take to answer; past it the reply is an error and the folder is
// opened instead.
constexpr int kAnswerMs = 5000;

void openFolder(const std::filesystem::path& file, const std::string& why) {
    const std::filesystem::path folder = file.parent_path();
    const bool opened =
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    log("file manager: " + why + "; " + (opened ? "apro " : "non riesco ad aprire ") + folder.string());
}

}  // namespace

void revealInFileManager(const std::filesystem::path& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(file, "nessun bus di sessione");
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems");
    // ShowItems takes a list of URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()} << QString();
    // The watcher owns itself: it is the context of its own connection and is deleted once the
    // answer is handled. `file` is captured by value because the caller's reference may be gone by
    // then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMs));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [file](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<> reply = *w;
            if (reply.isError()) {
                openFolder(file, "ShowItems senza risposta (" + reply.error().message().toStdString() + ")");
            } else {
                log("file manager: mostra " + file.filename().string());
            }
            w->deleteLater();
        });
}

}  // namespace verdany
