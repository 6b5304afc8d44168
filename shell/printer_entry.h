#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class QString;

namespace porchlit {

// The "device" entry of the default printer, "name,driver,port", and the
// decision the default-printer watch takes on it. Nothing here asks the
// system: the watch hands in what the printer settings name.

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

// A printer's three names as the entry holds them: commas inside a name
// become blanks, so the entry always splits back into the same three parts.
PrinterSetupNames EntryNames(const QString& device, const QString& driver, const QString& output);
// "device,driver,output".
std::string DeviceEntry(const PrinterSetupNames& names);

} // namespace porchlit
