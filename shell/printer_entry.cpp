/*
 * Decides whether a printer object still matches the default printer's entry, and builds such
 * entries from printer names. CheckDefaultPrinter splits the entry at its commas and compares each
 * part with the names it is given, while EntryNames and DeviceEntry produce the format it splits.
 */
#include "shell/printer_entry.h"

#include <QString>

namespace porchlit {

PrinterCheck CheckDefaultPrinter(std::string_view section, const PrinterSetupNames* printer,
                                 std::string_view deviceEntry) {
    if (section != "windows" || !printer)
        return PrinterCheck::Keep;
    std::string_view entry = deviceEntry.substr(0, MaxDeviceEntry);
    if (entry.empty())
        return PrinterCheck::Replace;

    // Every comma ends a part: the first starts the driver, each later one
    // starts the port anew, so a stray comma moves the port on.
    std::size_t comma = entry.find(',');
    // With "A,B,C,D" the device is A, the driver B and the port ends up as D; without a comma the
    // whole entry is the device.
    std::string_view device = entry.substr(0, comma);
    std::string_view driver, port;
    bool haveDriver = false, havePort = false;
    if (comma != std::string_view::npos) {
        haveDriver = true;
        std::string_view rest = entry.substr(comma + 1);
        comma = rest.find(',');
        driver = rest.substr(0, comma);
        while (comma != std::string_view::npos) {
            havePort = true;
            rest = rest.substr(comma + 1);
            comma = rest.find(',');
            port = rest.substr(0, comma);
        }
    }

    // The two flags tell a missing part from an empty one: "A,B" leads to Replace even when Output
    // is empty, while "A,B," matches an empty Output.
    if (printer->Error || device != printer->Device || !haveDriver || driver != printer->Driver || !havePort ||
        port != printer->Output)
        return PrinterCheck::Replace;
    return PrinterCheck::Keep;
}

namespace {

std::string EntryPart(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    return text.toStdString();
}

} // namespace

PrinterSetupNames EntryNames(const QString& device, const QString& driver, const QString& output) {
    PrinterSetupNames names;
    names.Device = EntryPart(device);
    names.Driver = EntryPart(driver);
    names.Output = EntryPart(output);
    return names;
}

std::string DeviceEntry(const PrinterSetupNames& names) {
    return names.Device + ',' + names.Driver + ',' + names.Output;
}

} // namespace porchlit
