#pragma once

// Reading a listing sheet row by row: the bytes are pulled from a source in
// pieces, so a sheet of any length is read in bounded memory. Everything a
// spreadsheet writes is understood the same way by porchlit-render and the
// program.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flyer/flyer_record.h"
#include "sheet/listing_rows.h"
#include "sheet/sheet_columns.h"
#include "sheet/sheet_text.h"

namespace porchlit {

// Where a sheet's bytes come from.
class SheetSource {
public:
    virtual ~SheetSource() = default;
    // Up to size bytes into buffer: how many, 0 at the end, -1 when reading
    // failed (errno says why).
    virtual long Read(char* buffer, std::size_t size) = 0;
};

// A file descriptor: a regular file or a pipe.
class FdSheetSource final : public SheetSource {
public:
    FdSheetSource(int fd, bool owned) : Fd(fd), Owned(owned) {}
    ~FdSheetSource() override;
    FdSheetSource(const FdSheetSource&) = delete;
    FdSheetSource& operator=(const FdSheetSource&) = delete;
    long Read(char* buffer, std::size_t size) override;

private:
    int Fd;
    bool Owned;
};

// Bytes already in memory (tests, fuzzing, a sheet the caller has read),
// handed out at most piece bytes a read, as a slow pipe hands them.
class BytesSheetSource final : public SheetSource {
public:
    explicit BytesSheetSource(std::string_view bytes, std::size_t piece = SIZE_MAX) : Bytes(bytes), Piece(piece) {}
    long Read(char* buffer, std::size_t size) override;

private:
    std::string_view Bytes;
    std::size_t Piece;
};

// Which files may be sheets: a window must not wait on a pipe's writer.
enum class SheetFileKinds { FilesAndPipes, FilesOnly };

// Opens a sheet: "-" is standard input (unless only files are taken). Only
// a regular file or, when taken, a pipe is a sheet; a directory, device or
// socket is refused at once (nullptr), and so is a file that cannot be
// opened.
[[nodiscard]] std::unique_ptr<SheetSource> OpenSheetFile(const std::filesystem::path& path,
                                                         SheetFileKinds kinds = SheetFileKinds::FilesAndPipes);

struct SheetOptions {
    // The decimal mark when the sheet's numbers do not show it: the user's
    // (UserDecimalMark()) for the program and porchlit-render.
    char FallbackDecimalMark = '.';
    // The encoding, the separator, the decimal mark and the columns without
    // a name are decided from this much of the sheet, so that a pipe can be
    // read row by row after it. Smaller only to test the rows after it.
    std::size_t StartBytes = 64u << 10;
};

// What the start of the sheet decided, for every row alike.
struct SheetHeader {
    SheetEncoding Encoding = SheetEncoding::Utf8;
    char Separator = ',';
    char DecimalMark = '.';
    SheetColumns Columns; // every column, its role and heading; Columns.Ignored
    // Lines to show before any row, each to be prefixed "SHEET: ": the
    // encoding note ("not UTF-8; read as Windows-1252") and the warning on
    // ignored columns. They never change the outcome.
    std::vector<std::string> Notes;
};

// One listing row: a flyer, or the reason it cannot be one.
struct ListingRow {
    int Number = 0;                // as a spreadsheet shows it, the header being 1
    std::optional<RowFlyer> Flyer; // absent when the row is bad
    std::string Reason;            // why it is bad, cells quoted and escaped
    // The row's cells as read (UTF-8 unless the row is bad for its
    // encoding), for showing a row, bad ones included; empty for the bad
    // row that says why reading stopped.
    std::vector<std::string> Cells;
};

// The cell of row in the column that sets the field of that name ("Name"
// for the Name column), blanks trimmed; empty when the sheet has no such
// column. For lists that show rows as the sheet gave them.
std::string CellOf(const SheetHeader& header, const ListingRow& row, std::string_view fieldName);

enum class HeaderStatus {
    Ok,
    Unusable,   // a usage error: no row can be read (HeaderError says why)
    CannotRead, // the source failed before the header was read
};

class SheetReader {
public:
    SheetReader(SheetSource& source, const FlyerRecord& base, SheetOptions options = {});
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // Reads the start of the sheet (at most 64 KiB, more only for a header
    // row that is longer) and decides the encoding, the separator, the
    // columns and the decimal mark. Call once, before Next.
    [[nodiscard]] HeaderStatus Start();
    const SheetHeader& Header() const;
    const std::string& HeaderError() const;

    // The next listing row, in sheet order; blank rows are skipped. False at
    // the end of the sheet. A sheet that cannot be read further (a quote out
    // of place, a read error) ends with a bad row that says so.
    [[nodiscard]] bool Next(ListingRow& row);

    // Listing rows given so far, good and bad. None at the end of the sheet:
    // the caller says "no listings".
    std::size_t RowsGiven() const;

    struct State;

private:
    std::unique_ptr<State> S;
};

// A whole sheet at once, for tests and fuzzing.
struct Listing {
    std::optional<std::string> HeaderError; // the header cannot be used: no row is read
    SheetHeader Header;
    std::vector<ListingRow> Rows; // in sheet order, bad ones included
};
[[nodiscard]] Listing ReadListing(std::string_view sheetBytes, const FlyerRecord& base, SheetOptions options = {});

// The name of a good row's files and window, without extension: its Name,
// or SHEET-ROW after the sheet's file name without its last suffix, that
// name cut so that with ".pdf" it fits 255 bytes.
std::string RowFileName(std::string_view sheetStem, const ListingRow& row);

} // namespace porchlit
