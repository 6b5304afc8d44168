/*
 * Keeps the shared printer object in step with the system's default printer. A return to the
 * application or a change to the CUPS option files leads to Look(), which compares the current
 * device entry with the last one seen and, when they differ, lets ApplyPrinterCheck decide whether
 * the object is made anew. While a print command runs the look is put off, because that command
 * works on a reference to the object.
 */
#include "shell/printer_check.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <utility>

#include "shell/print_out.h"

namespace porchlit {

std::string DeviceEntry(const QPrinterInfo& printer) {
    if (printer.isNull())
        return {};
    return DeviceEntry(EntryNames(printer.printerName(), printer.makeAndModel(), printer.location()));
}

std::string DefaultDeviceEntry() {
    return DeviceEntry(QPrinterInfo::defaultPrinter());
}

PrinterSetupNames SetupNames(const QPrinter& printer) {
    QString driver, output;
    if (!printer.printerName().isEmpty()) {
        QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        driver = info.makeAndModel();
        output = info.location();
    }
    PrinterSetupNames names = EntryNames(printer.printerName(), driver, output);
    names.Error = !printer.isValid();
    return names;
}

bool ApplyPrinterCheck(std::string_view section, std::unique_ptr<QPrinter>& printer, std::string_view deviceEntry) {
    PrinterSetupNames names;
    if (printer)
        names = SetupNames(*printer);
    if (CheckDefaultPrinter(section, printer ? &names : nullptr, deviceEntry) == PrinterCheck::Keep)
        return false;
    // The old object is destroyed before the new one is made, so a reference or pointer to it is
    // dead from here on.
    printer.reset();
    printer = NewPrinter();
    return true;
}

PrinterWatch::PrinterWatch(std::unique_ptr<QPrinter>& printer, QObject* parent)
    : QObject(parent), Printer(printer), Source(DefaultDeviceEntry) {
    LastEntry = Source();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Look();
        });
    }
    auto changed = [this] {
        Rewatch(); // a file saved by renaming drops out of the watch
        Look();
    };
    connect(&Watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    Rewatch();
}

void PrinterWatch::SetEntrySource(EntrySource source) {
    Source = source ? std::move(source) : EntrySource(DefaultDeviceEntry);
    // The new source's present answer becomes the baseline, so that switching sources does not
    // itself count as a changed printer.
    LastEntry = Source();
}

void PrinterWatch::Look() {
    // The print dialogs work on the printer object; replacing it under
    // them would pull it away. Look again once they are done.
    if (PrintCommandRunning()) {
        // One timer at a time: changes that arrive during a long print share a single retry,
        // repeated every half second until the command ends.
        if (!RetryQueued) {
            RetryQueued = true;
            QTimer::singleShot(500, this, [this] {
                RetryQueued = false;
                Look();
            });
        }
        return;
    }
    std::string entry = Source();
    if (entry == LastEntry)
        return;
    // Stored before the check, so an entry for which the check keeps the printer is not checked
    // again at the next activation.
    LastEntry = entry;
    if (ApplyPrinterCheck("windows", Printer, entry))
        emit PrinterReplaced();
}

QStringList PrinterWatch::OptionFiles() {
    return {QDir::homePath() + QStringLiteral("/.cups/lpoptions"), QStringLiteral("/etc/cups/lpoptions")};
}

QStringList PrinterWatch::Watched() const {
    return Watcher.files() + Watcher.directories();
}

void PrinterWatch::Rewatch() {
    QStringList old = Watched();
    if (!old.isEmpty())
        Watcher.removePaths(old);
    QStringList paths;
    for (const QString& file : OptionFiles()) {
        QFileInfo info(file);
        if (info.exists())
            paths << info.absoluteFilePath();
        // The folder too, to see the file appear or be replaced; while the
        // folder is missing (no lpoptions -d was run yet), the nearest one
        // above it, to see it appear.
        QString folder = info.absolutePath();
        // With .cups missing, the home folder is watched; once .cups appears, the notice runs
        // Rewatch again and the watch moves down to it. The root is its own parent, which ends the
        // climb.
        while (!QFileInfo(folder).isDir()) {
            const QString up = QFileInfo(folder).absolutePath();
            if (up == folder)
                break;
            folder = up;
        }
        if (QFileInfo(folder).isDir() && !paths.contains(folder))
            paths << folder;
    }
    if (!paths.isEmpty())
        Watcher.addPaths(paths);
}

} // namespace porchlit
