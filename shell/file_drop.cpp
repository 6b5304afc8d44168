/*
 * Carries dropped files from the drag's MIME data to the open routine: DroppedFiles picks the
 * local paths, MakeDropList encodes them with the drop point, and OpenDroppedFiles hands them on
 * in the same order.
 */
#include "shell/file_drop.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace porchlit {

QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    // No data gives an empty list, which drag handlers take as nothing to accept.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

FileDropList MakeDropList(const QStringList& files, QPoint point, bool inClient) {
    FileDropList drops;
    drops.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files)
        drops.emplace_back(QFile::encodeName(file).toStdString(), point, inClient);
    return drops;
}

void OpenDroppedFiles(const FileDropList& drops, const std::function<void(const std::string&)>& openDocument) {
    if (!openDocument)
        return;
    for (const TFileDrop& drop : drops)
        openDocument(drop.FilePath);
}

} // namespace porchlit
