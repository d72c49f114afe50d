#include "timelapse-panel/save_dialog.h"

#include <QFileDialog>
#include <QMimeDatabase>

namespace verdany {
namespace {

// A folder the session names but that is not there (a home without a Desktop) would leave the dialog in
// the process's working folder, where the file would land unnoticed; the nearest folder above it that
// exists stands in for it.
std::filesystem::path existingFolder(std::filesystem::path folder) {
    std::error_code error;
    while (!std::filesystem::is_directory(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

}  // namespace

void askSave(QWidget* window, const std::optional<std::filesystem::path>& folder, const std::string& name,
             const std::string& mimeType, const std::string& message,
             std::function<void(const std::filesystem::path&)> chosen) {
    auto* dialog = new QFileDialog(window, QString::fromStdString(message));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("saveDialog");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMimeTypeFilters({QString::fromStdString(mimeType)});
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromStdString(mimeType));
    if (type.isValid()) dialog->setDefaultSuffix(type.preferredSuffix());
    if (folder) dialog->setDirectory(QString::fromStdString(existingFolder(*folder).string()));
    dialog->selectFile(QString::fromStdString(name));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& file) {
                         if (!file.isEmpty() && chosen) chosen(file.toStdString());
                     });
    dialog->open();
}

}  // namespace verdany
