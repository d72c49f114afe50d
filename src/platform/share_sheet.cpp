/*
 * Builds a menu that hands files to other applications, to the clipboard or to the caller's
 * `reveal`. `menu()` finds the applications and wraps the work of its items in `chosen`, which
 * logs the choice, tells the caller and then does the work. The items hold their own copies of the
 * files and share one `Options`, since they run long after `menu()` has returned. `show()` hands
 * the finished menu over to Qt.
 */
#include "platform/share_sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <QWidget>

#include "base/log.h"
#include "platform/localization.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

QList<QUrl> urlsOf(const std::vector<fs::path>& files) {
    QList<QUrl> urls;
    for (const fs::path& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    return urls;
}

void copyFiles(const std::vector<fs::path>& files) {
    // Not deleted here: the clipboard takes ownership in `setMimeData`.
    auto* data = new QMimeData;
    const QList<QUrl> urls = urlsOf(files);
    data->setUrls(urls);
    // GNOME's file managers and their kin paste only what this type carries.
    QByteArray gnome = "copy";
    // The line break goes before each URL, so none trails. Two files make three lines: the word
    // copy, then the two URLs.
    for (const QUrl& url : urls) gnome += "\n" + url.toEncoded();
    data->setData("x-special/gnome-copied-files", gnome);
    QApplication::clipboard()->setMimeData(data);
}

void copyPaths(const std::vector<fs::path>& files) {
    QStringList paths;
    for (const fs::path& file : files) paths << QString::fromStdString(file.string());
    QApplication::clipboard()->setText(paths.join('\n'));
}

std::string names(const std::vector<fs::path>& files) {
    std::string text;
    for (const fs::path& file : files) text += (text.empty() ? "" : ", ") + file.filename().string();
    return text;
}

}  // namespace

std::string ShareSheet::mimeType(const fs::path& file) {
    // A type Qt cannot tell comes back as application/octet-stream, not as an empty text.
    return QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string())).name().toStdString();
}

std::unique_ptr<QMenu> ShareSheet::menu(std::vector<fs::path> files, Options options) {
    auto menu = std::make_unique<QMenu>();
    // No files give a menu without items; from here on `files.front()` is there to be used.
    if (files.empty()) return menu;
    const std::string type = mimeType(files.front());
    const std::vector<DesktopApp> apps =
        options.apps ? options.apps(type) : DesktopApps::find(type, DesktopApps::folders());
    // Moved only after `options.apps` was asked above. The items share the result, which lives as
    // long as the last of them.
    auto shared = std::make_shared<Options>(std::move(options));
    // `what` is kept as a bare pointer, so it must be a string literal or something else that
    // outlives the menu.
    const auto chosen = [shared, files](const char* what, std::function<void()> work) {
        return [shared, files, what, work = std::move(work)] {
            log(std::string("condividi ") + names(files) + ": " + what);
            if (shared->chosen) shared->chosen();
            work();
        };
    };

    QMenu* openWith = menu->addMenu(QString::fromStdString(localized("Apri con…")));
    for (const DesktopApp& app : apps) {
        QAction* item = openWith->addAction(QString::fromStdString(app.name));
        QObject::connect(item, &QAction::triggered, chosen("apri", [app, files] {
                             // The application is asked once for each file: three files make three
                             // calls.
                             for (const fs::path& file : files) DesktopApps::open(app, file);
                         }));
    }
    if (apps.empty()) {
        // A greyed entry tells the user why there is nothing to pick, where the submenu would
        // otherwise be empty.
        openWith->addAction(QString::fromStdString(localized("Nessuna applicazione")))->setEnabled(false);
    }
    QObject::connect(menu->addAction(QString::fromStdString(localized("Copia il file"))), &QAction::triggered,
                     chosen("copia il file", [files] { copyFiles(files); }));
    QObject::connect(menu->addAction(QString::fromStdString(localized("Copia il percorso"))),
                     &QAction::triggered, chosen("copia il percorso", [files] { copyPaths(files); }));
    QObject::connect(menu->addAction(QString::fromStdString(localized("Mostra nella cartella"))),
                     &QAction::triggered, chosen("mostra", [shared, files] {
                         // Just the first file is passed on, however many there are.
                         if (shared->reveal) shared->reveal(files.front());
                     }));
    return menu;
}

void ShareSheet::show(std::vector<fs::path> files, QWidget* anchor, Options options) {
    if (!anchor) return;
    // `popup()` returns while the menu is still open, so a `unique_ptr` here would destroy it at
    // once. Released, it belongs to the delete-on-close attribute set next.
    QMenu* popup = menu(std::move(files), std::move(options)).release();
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Four pixels below the anchor: with a height of 30 the menu opens at (0, 34) in the anchor's
    // coordinates.
    popup->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

}  // namespace verdany
