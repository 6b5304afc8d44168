// The default-printer watch on any printer names and any "device" entry.
// The system's printer settings (lpoptions and the queues CUPS knows) reach
// the watch as three names; whatever they hold, an entry made from a
// printer's names keeps that printer, and any entry gets the decision a
// plain split at the commas gives.
#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "shell/printer_entry.h"

using namespace porchlit;

namespace {

std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos)
            return parts;
        at = comma + 1;
    }
}

QString Name(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in(data, size);
    const auto flags = in.Take<std::uint8_t>();
    const std::string_view section = in.TakeString();
    const std::string_view device = in.TakeString();
    const std::string_view driver = in.TakeString();
    const std::string_view output = in.TakeString();
    const std::string_view entry = in.Rest();

    // A printer's own entry keeps it, as long as the entry is not cut.
    PrinterSetupNames names = EntryNames(Name(device), Name(driver), Name(output));
    const std::string own = DeviceEntry(names);
    FUZZ_CHECK(Split(own).size() == 3);
    const PrinterCheck kept = CheckDefaultPrinter("windows", &names, own);
    FUZZ_CHECK((kept == PrinterCheck::Keep) == (own.size() <= MaxDeviceEntry));

    // Any entry: the first part is the device, the second the driver, the
    // last the port; an entry with fewer than three parts is another printer.
    names.Error = flags & 1;
    const bool windows = section == "windows";
    const bool havePrinter = flags & 2;
    const PrinterCheck decision = CheckDefaultPrinter(section, havePrinter ? &names : nullptr, entry);
    const std::vector<std::string_view> parts = Split(entry.substr(0, MaxDeviceEntry));
    const bool same = !names.Error && parts.size() >= 3 && parts[0] == names.Device && parts[1] == names.Driver &&
                      parts.back() == names.Output;
    const bool replace = windows && havePrinter && (entry.empty() || !same);
    FUZZ_CHECK(decision == (replace ? PrinterCheck::Replace : PrinterCheck::Keep));
    return 0;
}
