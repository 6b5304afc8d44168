#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QPrinter;
class QPrinterInfo;

namespace porchlit {

// What a printer object says it is set up for, in the terms of the
// "device" entry: device name, driver and output port.
struct PrinterSetupNames {
    bool Error = false; // the object cannot print as it stands
    std::string Device;
    std::string Driver;
    std::string Output;
};

enum class PrinterCheck { Keep, Replace };

// Decides, after the named profile section changed, whether the printer
// object must be replaced by a fresh one on the current default printer.
// `deviceEntry` is the "name,driver,port" entry of the default printer
// (empty when there is none). Only a change of "windows" (exactly so) can
// matter; without a printer object nothing is kept or replaced. An entry
// that lacks the driver or the port counts as a different printer.
PrinterCheck CheckDefaultPrinter(std::string_view section, const PrinterSetupNames* printer,
                                 std::string_view deviceEntry);

// The longest device entry the check reads; anything beyond is cut off.
inline constexpr std::size_t MaxDeviceEntry = 255;

// The entry for a system printer: "name,driver,port" (queue name, make and
// model, location). Commas inside a part become blanks so the entry always
// splits back into the same three parts.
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
