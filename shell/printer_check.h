#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/printer_entry.h"

class QPrinter;
class QPrinterInfo;

namespace porchlit {

// The entry for a system printer: its queue name, make and model, location.
std::string DeviceEntry(const QPrinterInfo& printer);
// The entry of the system's default printer, or "" when there is none.
std::string DefaultDeviceEntry();
// The names a printer object is set up for, made the same way.
PrinterSetupNames SetupNames(const QPrinter& printer);

// Runs the check on the application's printer object and replaces it when
// the check says so. True when it was replaced.
bool ApplyPrinterCheck(std::string_view section, std::unique_ptr<QPrinter>& printer, std::string_view deviceEntry);

// Watches for a change of the system's default printer and then runs the
// check on the application's printer object: when the application becomes
// active, and when the CUPS option files (the user's and the system's,
// where a default printer is chosen) change. The check runs only when the
// default printer's entry differs from the one seen last, so choices made
// in Print Setup survive switching between programs.
class PrinterWatch : public QObject {
    Q_OBJECT
public:
    using EntrySource = std::function<std::string()>;

    explicit PrinterWatch(std::unique_ptr<QPrinter>& printer, QObject* parent = nullptr);

    // Where the device entry comes from (the system's default printer
    // unless tests say otherwise). The entry seen last is read anew.
    void SetEntrySource(EntrySource source);

    // Looks at the default printer now and runs the check if it changed.
    void Look();

    // The option files and folders being watched.
    QStringList Watched() const;

    static QStringList OptionFiles();

signals:
    // The printer object was replaced (its enablers may have changed).
    void PrinterReplaced();

private:
    void Rewatch();

    std::unique_ptr<QPrinter>& Printer;
    EntrySource Source;
    std::string LastEntry;
    QFileSystemWatcher Watcher;
    bool RetryQueued = false;
};

} // namespace porchlit
