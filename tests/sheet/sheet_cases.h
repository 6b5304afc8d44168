#pragma once

// The harness of the sheet tables: a small sheet, and what reading it
// should give, row by row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sheet/sheet_reader.h"

namespace porchlit {

// One data row: a flyer whose fields hold these values (record bytes,
// Windows-1252) and whose Name is this, or exactly this reason.
struct RowExpect {
    int Number;
    std::string Reason; // empty: a good row
    std::vector<std::pair<std::string, std::string>> Values = {};
    std::string Name = {};
};

struct SheetCase {
    const char* Label;
    std::string Csv;
    std::string HeaderError = {};        // exactly; empty: the header is fine
    std::vector<RowExpect> Rows = {};    // every listing row, in order
    std::vector<std::string> Notes = {}; // exactly the header's notes
    char Fallback = '.';                 // the decimal mark when the sheet shows none
};

inline std::ostream& operator<<(std::ostream& out, const SheetCase& c) {
    return out << c.Label;
}

// The field's bytes as the record holds them: a text up to its NUL, a flag
// as its digit.
inline std::string FieldValue(const FlyerRecord& record, std::string_view name) {
    for (const FieldInfo& field : RecordFields()) {
        if (field.Slot >= 0 || field.Name != name)
            continue;
        if (field.Kind == FieldKind::Flag)
            return std::to_string(FieldFlag(record, field));
        return std::string(FieldText(record, field));
    }
    ADD_FAILURE() << "no field " << name;
    return {};
}

// The base every row starts from: the defaults with a location of its own.
inline FlyerRecord CaseBase() {
    FlyerRecord base = BuiltinDefaults();
    SetText(base.Location, "Base Location");
    return base;
}

inline void ExpectListing(const SheetCase& c, const Listing& listing) {
    if (!c.HeaderError.empty()) {
        ASSERT_TRUE(listing.HeaderError.has_value());
        EXPECT_EQ(*listing.HeaderError, c.HeaderError);
        EXPECT_TRUE(listing.Rows.empty());
        return;
    }
    ASSERT_FALSE(listing.HeaderError.has_value()) << *listing.HeaderError;
    EXPECT_EQ(listing.Header.Notes, c.Notes);
    ASSERT_EQ(listing.Rows.size(), c.Rows.size());
    for (std::size_t i = 0; i < c.Rows.size(); ++i) {
        const RowExpect& want = c.Rows[i];
        const ListingRow& got = listing.Rows[i];
        SCOPED_TRACE("row " + std::to_string(want.Number));
        EXPECT_EQ(got.Number, want.Number);
        if (!want.Reason.empty()) {
            EXPECT_FALSE(got.Flyer.has_value());
            EXPECT_EQ(got.Reason, want.Reason);
            continue;
        }
        ASSERT_TRUE(got.Flyer.has_value()) << got.Reason;
        for (const auto& [field, value] : want.Values)
            EXPECT_EQ(FieldValue(got.Flyer->Record, field), value) << field;
        EXPECT_EQ(got.Flyer->Name, want.Name);
    }
}

inline std::string CaseName(const testing::TestParamInfo<SheetCase>& info) {
    return info.param.Label;
}

} // namespace porchlit
