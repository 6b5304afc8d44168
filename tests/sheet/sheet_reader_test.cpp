// The sheet as a stream: which files are sheets, rows pulled in pieces of
// any size, and memory that stays bounded whatever the source holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "flyer/record_image.h"
#include "support/files.h"
#include "sheet/csv_rows.h"
#include "sheet/sheet_reader.h"

namespace porchlit {
namespace {

using test::TempDir;
using test::WriteFile;

// A header, then rows made on demand without end (or one endless cell),
// counting what has been taken; optionally failing after the first read.
class EndlessSource final : public SheetSource {
public:
    enum class Kind { Rows, OneCell, FailsAfterHeader } What;
    explicit EndlessSource(Kind what) : What(what) {}
    std::size_t Taken = 0;

    long Read(char* buffer, std::size_t size) override {
        if (Taken > 0 && What == Kind::FailsAfterHeader) {
            errno = EIO;
            return -1;
        }
        const std::string_view header = "Location,Price\n", row = "Elm,1\n";
        for (std::size_t i = 0; i < size; ++i, ++Taken)
            buffer[i] = Taken < header.size()   ? header[Taken]
                        : What == Kind::OneCell ? 'x'
                                                : row[(Taken - header.size()) % row.size()];
        return static_cast<long>(size);
    }
};

std::vector<ListingRow> AllRows(SheetSource& source, SheetHeader* header = nullptr) {
    SheetReader reader(source, BuiltinDefaults());
    EXPECT_EQ(reader.Start(), HeaderStatus::Ok) << reader.HeaderError();
    if (header)
        *header = reader.Header();
    std::vector<ListingRow> rows;
    ListingRow row;
    while (reader.Next(row))
        rows.push_back(row);
    return rows;
}

// Characters cut between two pieces, quoted line breaks and CR LF split
// apart: a source of one byte at a time, or of seven, reads as the whole.
TEST(SheetStream, PiecesOfAnySizeReadAsTheWhole) {
    // The first 64 KiB are read at once; a long first row puts the rest of
    // each sheet in the pieces after them.
    const std::string filler(70000, 'x');
    std::string utf16 = "\xFF\xFE";
    const std::u16string text = u"Name\tLocation\tNotes\r\nash\t\t" + std::u16string(filler.begin(), filler.end()) +
                                u"\r\nelm\t\"Caf\u00E9\r\n\U0001F3E0 Row\"\t\r\noak\t\u20AC\t\r\n";
    for (char16_t u : text) {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>(u >> 8);
    }
    const std::string sheets[] = {
        "Name,Location,Price,Notes\r\nash,,," + filler +
            "\r\nelm,\"Caf\xC3\xA9\r\n\xE2\x80\x94 Row\",\"$1,250.50\",\r\noak,\xE2\x82\xAC,2,\r\n",
        utf16,
        "Name;Location;Notes\nash;;" + filler + "\ncaf\xE9;Caf\xE9;\n",
    };
    for (const std::string& sheet : sheets) {
        Listing whole = ReadListing(sheet, BuiltinDefaults());
        ASSERT_FALSE(whole.HeaderError) << *whole.HeaderError;
        for (std::size_t step : {1, 7}) {
            SCOPED_TRACE(step);
            BytesSheetSource source(sheet, step);
            SheetHeader header;
            std::vector<ListingRow> rows = AllRows(source, &header);
            EXPECT_EQ(header.Encoding, whole.Header.Encoding);
            EXPECT_EQ(header.Separator, whole.Header.Separator);
            ASSERT_EQ(rows.size(), whole.Rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].Number, whole.Rows[i].Number);
                EXPECT_EQ(rows[i].Reason, whole.Rows[i].Reason);
                ASSERT_EQ(rows[i].Flyer.has_value(), whole.Rows[i].Flyer.has_value());
                if (rows[i].Flyer) {
                    EXPECT_EQ(rows[i].Flyer->Name, whole.Rows[i].Flyer->Name);
                    EXPECT_EQ(ToImage(rows[i].Flyer->Record), ToImage(whole.Rows[i].Flyer->Record));
                }
            }
        }
    }
    // The whole itself is right: the emoji is no Windows-1252 character.
    Listing utf = ReadListing(utf16, BuiltinDefaults());
    ASSERT_EQ(utf.Rows.size(), 3u);
    EXPECT_EQ(utf.Rows[1].Reason, "Location: the character U+1F3E0 cannot be printed on a flyer");
    ASSERT_TRUE(utf.Rows[2].Flyer);
    EXPECT_EQ(Text(utf.Rows[2].Flyer->Record.Location), "\x80");
}

// The start decides from its first 64 KiB; every row after it is read
// when asked for, never ahead.
TEST(SheetStream, ReadsOnlyAsFarAsTheRowsAskedFor) {
    EndlessSource source(EndlessSource::Kind::Rows);
    SheetReader reader(source, BuiltinDefaults());
    ASSERT_EQ(reader.Start(), HeaderStatus::Ok);
    EXPECT_EQ(source.Taken, 64u << 10);
    ListingRow row;
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(reader.Next(row));
        ASSERT_TRUE(row.Flyer) << row.Reason;
    }
    // 100,000 rows of 6 bytes are 600,000 bytes: ten pieces of 64 KiB.
    EXPECT_EQ(row.Number, 100001);
    EXPECT_LE(source.Taken, 600000u + (128u << 10));
}

// One cell without end, as from a device in a pipe: the reading stops at
// the bound and says so.
TEST(SheetStream, AnEndlessRowEndsTheReading) {
    EndlessSource source(EndlessSource::Kind::OneCell);
    SheetReader reader(source, BuiltinDefaults());
    ASSERT_EQ(reader.Start(), HeaderStatus::Ok);
    ListingRow row;
    ASSERT_TRUE(reader.Next(row));
    EXPECT_EQ(row.Number, 2);
    EXPECT_EQ(row.Reason, "the row is longer than 16 MiB; the rest of the sheet is not read");
    EXPECT_FALSE(reader.Next(row));
    EXPECT_LE(source.Taken, CsvRows::MaxRowBytes + (256u << 10));
}

TEST(SheetStream, AReadErrorEndsTheSheetWithABadRow) {
    EndlessSource source(EndlessSource::Kind::FailsAfterHeader);
    std::vector<ListingRow> rows = AllRows(source);
    // The first read gave 64 KiB of rows; the failure comes after them.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().Reason, std::string("the sheet cannot be read: ") + std::strerror(EIO));
    EXPECT_EQ(rows.size() - 1, static_cast<std::size_t>(std::count_if(
                                   rows.begin(), rows.end(), [](const ListingRow& r) { return r.Flyer.has_value(); })));
}

// A list of rows shows a bad row as the sheet has it.
TEST(SheetStream, EveryRowKeepsItsCells) {
    Listing listing =
        ReadListing(" Name ,Location,Sales Price,Photo\n elm ,Elm St,abc,p.jpg\noak,Oak,1,\n", BuiltinDefaults());
    ASSERT_EQ(listing.Rows.size(), 2u);
    const ListingRow& bad = listing.Rows[0];
    EXPECT_EQ(bad.Reason, "Price is not a number: \"abc\"");
    EXPECT_EQ(CellOf(listing.Header, bad, "Name"), "elm");
    EXPECT_EQ(CellOf(listing.Header, bad, "Location"), "Elm St");
    EXPECT_EQ(CellOf(listing.Header, bad, "Price"), "abc");
    EXPECT_EQ(CellOf(listing.Header, bad, "TaxRate"), "");
    EXPECT_EQ(CellOf(listing.Header, listing.Rows[1], "Price"), "1");
}

// A regular file or a pipe is a sheet; a directory or a device is refused
// at once, without waiting or reading.
TEST(SheetFiles, OnlyRegularFilesAndPipesOpen) {
    TempDir dir;
    WriteFile(dir / "sheet.csv", "Location\nElm\n");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "sheet.csv", dir / "link.csv");
    const std::pair<std::filesystem::path, bool> cases[] = {
        {dir / "sheet.csv", true}, {dir / "link.csv", true}, {dir / "folder", false},
        {"/dev/null", false},      {"/dev/zero", false},     {dir / "missing.csv", false},
    };
    for (const auto& [path, opens] : cases) {
        SCOPED_TRACE(path);
        std::unique_ptr<SheetSource> source = OpenSheetFile(path);
        ASSERT_EQ(source != nullptr, opens);
        if (source) {
            std::vector<ListingRow> rows = AllRows(*source);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(Text(rows[0].Flyer->Record.Location), "Elm");
        }
    }

    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = ::open((dir / "pipe.csv").c_str(), O_WRONLY);
        std::string_view sheet = "Location\nOak\n";
        EXPECT_EQ(::write(fd, sheet.data(), sheet.size()), static_cast<ssize_t>(sheet.size()));
        ::close(fd);
    });
    std::unique_ptr<SheetSource> pipe = OpenSheetFile(dir / "pipe.csv");
    ASSERT_NE(pipe, nullptr);
    std::vector<ListingRow> rows = AllRows(*pipe);
    writer.join();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0].Flyer->Record.Location), "Oak");
}

} // namespace
} // namespace porchlit
