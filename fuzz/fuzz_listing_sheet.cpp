// A listing sheet of any bytes: the header is refused with a reason, or
// every row is a flyer the record can hold or a bad row with its reason;
// no flyer's file name can leave the output folder or repeat another's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "cli/listing_rows.h"
#include "fuzz_support.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sheet(reinterpret_cast<const char*>(data), size);
    const FlyerRecord base = BuiltinDefaults();
    const Listing listing = ReadListing(sheet, base);
    if (listing.HeaderError) {
        FUZZ_CHECK(!listing.HeaderError->empty());
        FUZZ_CHECK(listing.Rows.empty());
        return 0;
    }
    std::set<std::string> names;
    int previous = 1;
    for (const ListingRow& row : listing.Rows) {
        FUZZ_CHECK(row.Number > previous); // rows in sheet order, the header being row 1
        previous = row.Number;
        if (!row.Flyer) {
            FUZZ_CHECK(!row.Reason.empty());
            continue;
        }
        CheckRecord(row.Flyer->Record);
        const std::string& name = row.Flyer->Name;
        if (name.empty())
            continue; // no Name column: the file is named after the row
        FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\0') == std::string::npos);
        FUZZ_CHECK(name != "." && name != "..");
        FUZZ_CHECK(names.insert(name).second);
    }
    return 0;
}
