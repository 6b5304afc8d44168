/*
 * Runs the Open and Save As dialogs on one shared OpenSaveData. RunFileDialog copies the settings
 * into a QFileDialog, runs it through the prompts and writes the chosen path back after
 * acceptance, so a cancelled dialog leaves the data as it was. QtNameFilters turns the stored
 * filter text into the form Qt expects.
 */
#include "shell/file_data.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "dialogs/prompts.h"

namespace porchlit {

QString QtNameFilters(const std::string& filter) {
    // Pairs of description and pattern, each ended by '|'. Qt takes the
    // patterns from the description's parentheses, which already hold them.
    const QStringList parts = QString::fromLatin1(filter.c_str()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    // Steps by pairs; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // "Images|*.PNG;*.JPG|" becomes "Images (*.PNG *.JPG)", as Qt parts patterns by spaces.
        if (!description.contains(QLatin1Char('(')))
            description +=
                QStringLiteral(" (%1)").arg(QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

bool RunFileDialog(Prompts& prompts, FileDialogKind kind, QWidget* parent, OpenSaveData& data) {
    QFileDialog dialog(parent);
    const bool open = kind == FileDialogKind::Open;
    dialog.setWindowTitle(open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && (data.Flags & OpenSaveData::OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(data.Flags & OpenSaveData::OFN_OVERWRITEPROMPT));
    dialog.setNameFilter(QtNameFilters(data.Filter));
    dialog.setDefaultSuffix(QString::fromStdString(data.DefaultExt));
    // Paths are kept in the file system's bytes, so they are decoded here and encoded again on the
    // way out.
    dialog.setDirectory(data.InitialDir.empty() ? QDir::currentPath() : QFile::decodeName(data.InitialDir.c_str()));
    if (!data.FileName.empty())
        dialog.selectFile(QFile::decodeName(data.FileName.c_str()));
    if (prompts.Exec(dialog) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    data.FileName = QFile::encodeName(chosen.first()).toStdString();
    return true;
}

} // namespace porchlit
