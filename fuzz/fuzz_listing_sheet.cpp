// A listing sheet of any bytes: the header is refused with a reason, or
// every row is a flyer the record can hold or a bad row with its reason;
// no flyer's file name can leave the output folder, hold a control
// character, be too long for a file system or repeat another's in any
// letter case. Every message stays short and free of control characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "flyer/record_image.h"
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

// The same sheet read with a short start and in small pieces, so that the
// rows after the start go through the streaming path: wherever the short
// start decides as the whole did, every row comes out the same.
void CheckStreamed(std::string_view sheet, const FlyerRecord& base, const Listing& whole) {
    SheetOptions options{whole.Header.DecimalMark, 1 + sheet.size() % 61};
    BytesSheetSource source(sheet, 1 + sheet.size() % 7);
    SheetReader reader(source, base, options);
    if (reader.Start() != HeaderStatus::Ok)
        return;
    const SheetHeader& h = reader.Header();
    if (h.Encoding != whole.Header.Encoding || h.Separator != whole.Header.Separator ||
        h.DecimalMark != whole.Header.DecimalMark)
        return;
    ListingRow row;
    std::size_t i = 0;
    while (reader.Next(row)) {
        FUZZ_CHECK(i < whole.Rows.size());
        const ListingRow& want = whole.Rows[i++];
        FUZZ_CHECK(row.Number == want.Number);
        FUZZ_CHECK(row.Reason == want.Reason);
        FUZZ_CHECK(row.Flyer.has_value() == want.Flyer.has_value());
        if (row.Flyer)
            FUZZ_CHECK(ToImage(row.Flyer->Record) == ToImage(want.Flyer->Record) &&
                       row.Flyer->Name == want.Flyer->Name);
    }
    FUZZ_CHECK(i == whole.Rows.size());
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
    CheckStreamed(sheet, base, listing);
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
