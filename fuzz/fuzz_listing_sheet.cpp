// A listing sheet of any bytes: the header is refused with a reason, or
// every row is a flyer the record can hold or a bad row with its reason;
// no flyer's file name can leave the output folder, hold a control
// character, be too long for a file system or repeat another's in any
// letter case. Every message stays short and free of control characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "sheet/sheet_reader.h"
#include "sheet/sheet_text.h"

using namespace porchlit;

namespace {

void CheckRecord(const FlyerRecord& record) {
    for (const FieldInfo& field : RecordFields()) {
        if (field.Slot >= 0)
            continue;
        const char* storage = static_cast<const char*>(FieldStorage(record, field));
        if (field.Kind == FieldKind::Flag) {
            std::uint16_t flag;
            std::memcpy(&flag, storage, sizeof flag);
            FUZZ_CHECK(flag <= 1);
        } else {
            FUZZ_CHECK(std::memchr(storage, '\0', field.Width) != nullptr);
        }
    }
}

// A message line: UTF-8 without control characters, and of bounded length
// whatever the sheet holds (a quote is cut at 200 characters).
void CheckMessage(const std::string& text) {
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(IsUtf8(text));
    FUZZ_CHECK(!HoldsControl(text));
    FUZZ_CHECK(text.size() < 4 * MessageQuoteMax + 200);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sheet(reinterpret_cast<const char*>(data), size);
    const FlyerRecord base = BuiltinDefaults();
    // The size picks the fallback decimal mark, so both are explored.
    const Listing listing = ReadListing(sheet, base, {size % 2 ? ',' : '.'});
    if (listing.HeaderError) {
        CheckMessage(*listing.HeaderError);
        FUZZ_CHECK(listing.Rows.empty());
        return 0;
    }
    for (const std::string& note : listing.Header.Notes)
        FUZZ_CHECK(IsUtf8(note) && !HoldsControl(note));
    std::set<std::string> files;
    int previous = 1;
    for (const ListingRow& row : listing.Rows) {
        FUZZ_CHECK(row.Number > previous); // rows in sheet order, the header being row 1
        previous = row.Number;
        if (!row.Flyer) {
            CheckMessage(row.Reason);
            continue;
        }
        CheckRecord(row.Flyer->Record);
        // The step from Name to the file's path: one name in the folder.
        const std::string file = RowFileName("sheet", row) + ".pdf";
        FUZZ_CHECK(file.find('/') == std::string::npos && file.find('\0') == std::string::npos);
        FUZZ_CHECK(file != "." && file != "..");
        FUZZ_CHECK(file.size() <= 255);
        FUZZ_CHECK(!HoldsControl(file));
        FUZZ_CHECK(files.insert(FoldCase(file)).second);
    }
    return 0;
}
