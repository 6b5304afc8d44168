/*
 * Reads a listing sheet from a byte source and hands out its rows in order. Start collects the
 * first bytes, settles encoding, separator, columns and decimal mark from them, and creates the
 * row reader; Next then gives out finished rows and pulls another piece when none is waiting. Each
 * piece goes from the source through the decoder into the row splitter, whose Ready queue Start
 * and Next share. Start must succeed before Next gives anything, and the source must outlive the
 * reader, which holds a reference to it.
 */
#include "sheet/sheet_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sheet/csv_rows.h"
#include "sheet/sheet_numbers.h"

namespace porchlit {
namespace {

constexpr std::size_t PieceBytes = 64u << 10;

// Tried in this order, and a later one must score higher to win, so the comma takes ties.
constexpr char Separators[] = {',', ';', '\t'};

} // namespace

FdSheetSource::~FdSheetSource() {
    // Standard input is wrapped as not owned and stays open.
    if (Owned && Fd >= 0)
        ::close(Fd);
}

long FdSheetSource::Read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(Fd, buffer, size);
        // A read interrupted by a signal is tried again; other failures return -1 with errno
        // untouched for the caller's message.
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

long BytesSheetSource::Read(char* buffer, std::size_t size) {
    // Once Bytes is used up n is 0, which is the end signal. The bytes are viewed, not copied, so
    // they must outlive the source.
    std::size_t n = std::min({size, Piece, Bytes.size()});
    std::memcpy(buffer, Bytes.data(), n);
    Bytes.remove_prefix(n);
    return static_cast<long>(n);
}

std::unique_ptr<SheetSource> OpenSheetFile(const std::filesystem::path& path, SheetFileKinds kinds) {
    const bool pipes = kinds == SheetFileKinds::FilesAndPipes;
    struct stat st {};
    // With FilesOnly, "-" falls through and is looked up as an ordinary path.
    if (pipes && path == "-") {
        if (::fstat(STDIN_FILENO, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
            return nullptr;
        return std::make_unique<FdSheetSource>(STDIN_FILENO, false);
    }
    if (::stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || (pipes && S_ISFIFO(st.st_mode))))
        return nullptr;
    const bool pipe = S_ISFIFO(st.st_mode);
    // A pipe waits for its writer, as any reader of a pipe does. A regular
    // file opens without waiting, so that one swapped for a pipe or a device
    // in the meantime cannot hang the open; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (pipe ? 0 : O_NONBLOCK));
    if (fd < 0)
        return nullptr;
    struct stat opened {};
    // fstat describes what was really opened; if its type differs from what stat saw, the
    // descriptor is closed here because no source owns it yet.
    if (::fstat(fd, &opened) != 0 || (opened.st_mode & S_IFMT) != (st.st_mode & S_IFMT)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FdSheetSource>(fd, true);
}

// Decoder, Rows and Reader stay empty until Start has decided what they need. Reader is set last,
// and Next takes it as the sign that Start succeeded.
struct SheetReader::State {
    SheetSource& Source;
    FlyerRecord Base;
    SheetOptions Options;
    SheetHeader Header;
    std::string Error;
    std::optional<SheetDecoder> Decoder;
    std::unique_ptr<CsvRows> Rows;
    std::unique_ptr<RowReader> Reader;
    bool Started = false;
    bool Ended = false;        // the source is read to its end, or reading stopped
    bool StopReported = false; // the bad row that says why reading stopped is given
    // Why reading stopped, from the source or the row splitter; Next turns it into the final bad
    // row.
    std::optional<SheetError> Stop;
    std::size_t Given = 0;
    std::string Raw, Text; // one piece of the source, and that piece as UTF-8

    State(SheetSource& source, const FlyerRecord& base, SheetOptions options)
        : Source(source), Base(base), Options(options) {}

    // One more piece of the source into the row splitter.
    void Pull() {
        Raw.resize(PieceBytes);
        long n = Source.Read(Raw.data(), Raw.size());
        std::string& text = Text;
        text.clear();
        if (n < 0) {
            // The failure is stored, not returned, so that rows already split are still given out
            // before it.
            Stop = SheetError{Rows->NextRowNumber(), std::string("the sheet cannot be read: ") + std::strerror(errno)};
            Ended = true;
            return;
        }
        if (n == 0) {
            // What the decoder still gives at the end must reach the splitter before Rows->Finish
            // closes the last row.
            Decoder->Finish(text);
            Rows->Feed(text);
            Rows->Finish();
            Ended = true;
            return;
        }
        Decoder->Decode(std::string_view(Raw.data(), static_cast<std::size_t>(n)), text);
        Rows->Feed(text);
    }
};

SheetReader::SheetReader(SheetSource& source, const FlyerRecord& base, SheetOptions options)
    : S(std::make_unique<State>(source, base, options)) {}

SheetReader::~SheetReader() = default;

const SheetHeader& SheetReader::Header() const {
    return S->Header;
}

const std::string& SheetReader::HeaderError() const {
    return S->Error;
}

std::size_t SheetReader::RowsGiven() const {
    return S->Given;
}

HeaderStatus SheetReader::Start() {
    State& s = *S;
    s.Started = true;
    std::string raw;
    bool complete = false;
    const std::size_t startBytes = std::max<std::size_t>(s.Options.StartBytes, 1);
    // Short reads, as from a pipe, are gathered until the start is full. complete needs a read of
    // 0: a sheet of exactly StartBytes bytes leaves it false, and a later Pull finds the end.
    while (raw.size() < startBytes) {
        std::size_t had = raw.size();
        raw.resize(startBytes);
        long n = s.Source.Read(raw.data() + had, startBytes - had);
        if (n < 0) {
            s.Error = std::string("the sheet cannot be read: ") + std::strerror(errno);
            return HeaderStatus::CannotRead;
        }
        raw.resize(had + static_cast<std::size_t>(n));
        if (n == 0) {
            complete = true;
            break;
        }
    }

    SheetHeader& h = s.Header;
    // Unless complete is set, raw may end in the middle of a character, so the sniffer is told
    // which case it has.
    h.Encoding = SniffEncoding(raw, complete);
    s.Decoder.emplace(h.Encoding);
    std::string text;
    s.Decoder->Decode(std::string_view(raw).substr(ByteOrderMarkSize(h.Encoding, raw)), text);
    // More bytes may follow an incomplete start; the same decoder then carries on in Pull.
    if (complete)
        s.Decoder->Finish(text);

    // The separator that makes the most field names of the header; comma on a tie.
    int best = -1;
    for (char separator : Separators) {
        int known = KnownColumnCount(FirstRowCells(text, separator));
        if (known > best) {
            best = known;
            h.Separator = separator;
        }
    }

    s.Rows = std::make_unique<CsvRows>(h.Separator);
    s.Rows->Feed(text);
    if (complete) {
        s.Rows->Finish();
        s.Ended = true;
    }
    // Counted before the pulls below, so that the decisions rest on the start alone and not on how
    // the source cuts its pieces. When the header row runs past the start this is 0, and the
    // decimal mark is the fallback.
    std::size_t startRows = s.Rows->Ready.size(); // the rows that lie in the start
    while (s.Rows->Ready.empty() && !s.Rows->Error && !s.Ended && !s.Stop)
        s.Pull();
    // An error after a complete header row does not fail the start; Next reports it once the rows
    // before it are given.
    if (s.Rows->Ready.empty()) {
        if (s.Stop) {
            s.Error = s.Stop->Reason;
            return HeaderStatus::CannotRead;
        }
        s.Error = s.Rows->Error ? "row " + std::to_string(s.Rows->Error->Row) + ": " + s.Rows->Error->Reason
                                : std::string("the sheet has no header row");
        return HeaderStatus::Unusable;
    }
    std::vector<std::string> header = std::move(s.Rows->Ready.front().Cells);
    s.Rows->Ready.pop_front();
    // The header was one of the counted rows: with 3 in the start, 2 listing rows are left to look
    // at.
    startRows = startRows > 0 ? startRows - 1 : 0;
    if (std::optional<std::string> error = MapColumns(header, h.Columns)) {
        s.Error = std::move(*error);
        return HeaderStatus::Unusable;
    }

    // Views into the cells still queued in Ready, so the decimal mark must be decided before Next
    // takes those rows out.
    std::vector<std::string_view> numbers;
    for (std::size_t r = 0; r < startRows; ++r) {
        const SheetRow& row = s.Rows->Ready[r];
        for (std::size_t c = 0; c < row.Cells.size() && c < h.Columns.Columns.size(); ++c) {
            const SheetColumn& column = h.Columns.Columns[c];
            if (column.Role == SheetColumn::Role::Field &&
                (column.Kind == CellKind::Money || column.Kind == CellKind::Percent))
                numbers.push_back(TrimBlanks(row.Cells[c]));
            // A column without a name is only ignored when it is empty.
            if (column.Role == SheetColumn::Role::Nameless && !TrimBlanks(row.Cells[c]).empty()) {
                s.Error = "column " + std::to_string(c + 1) + " has no name";
                return HeaderStatus::Unusable;
            }
        }
    }
    // A fallback other than the comma becomes the full stop.
    h.DecimalMark = DecideDecimalMark(numbers, s.Options.FallbackDecimalMark == ',' ? ',' : '.');

    if (h.Encoding == SheetEncoding::Windows1252)
        h.Notes.push_back("not UTF-8; read as Windows-1252");
    if (!h.Columns.Ignored.empty()) {
        std::string line = h.Columns.Ignored.size() == 1 ? "ignored column " : "ignored columns ";
        for (std::size_t i = 0; i < h.Columns.Ignored.size(); ++i)
            line += (i ? ", " : "") + Quoted(h.Columns.Ignored[i]);
        line += h.Columns.Ignored.size() == 1 ? " (not a flyer field)" : " (not flyer fields)";
        h.Notes.push_back(std::move(line));
    }
    s.Reader = std::make_unique<RowReader>(h.Columns, s.Base, h.Encoding, h.DecimalMark);
    return HeaderStatus::Ok;
}

bool SheetReader::Next(ListingRow& row) {
    State& s = *S;
    // Start has not been called or did not return Ok.
    if (!s.Reader)
        return false;
    for (;;) {
        // Waiting rows come before a stop, a stop before the plain end, and a pull comes last. Two
        // good rows followed by a misplaced quote thus give two flyers, one bad row and then
        // false, with RowsGiven at 3.
        if (!s.Rows->Ready.empty()) {
            SheetRow sheetRow = std::move(s.Rows->Ready.front());
            s.Rows->Ready.pop_front();
            // Blank rows do not count in Given, but the rows after them keep their sheet numbers.
            if (s.Reader->IsBlank(sheetRow))
                continue;
            row = {};
            row.Number = sheetRow.Number;
            RowFlyer flyer;
            if (std::optional<std::string> reason = s.Reader->Read(sheetRow, flyer))
                row.Reason = std::move(*reason);
            else
                row.Flyer = std::move(flyer);
            // Moved last, since Read above still needs the cells; bad rows carry them too.
            row.Cells = std::move(sheetRow.Cells);
            ++s.Given;
            return true;
        }
        if (!s.Stop && s.Rows->Error) {
            // A read failure already in Stop is kept; the splitter's error is taken when there is
            // none.
            s.Stop = s.Rows->Error;
            s.Ended = true;
        }
        if (s.Stop) {
            if (s.StopReported)
                return false;
            s.StopReported = true;
            row = {};
            row.Number = s.Stop->Row;
            row.Reason = s.Stop->Reason;
            ++s.Given;
            return true;
        }
        if (s.Ended)
            return false;
        s.Pull();
    }
}

Listing ReadListing(std::string_view sheetBytes, const FlyerRecord& base, SheetOptions options) {
    Listing listing;
    BytesSheetSource source(sheetBytes);
    SheetReader reader(source, base, options);
    if (reader.Start() != HeaderStatus::Ok) {
        listing.HeaderError = reader.HeaderError();
        return listing;
    }
    listing.Header = reader.Header();
    ListingRow row;
    // Moving from row is fine because Next resets it before filling it again.
    while (reader.Next(row))
        listing.Rows.push_back(std::move(row));
    return listing;
}

std::string CellOf(const SheetHeader& header, const ListingRow& row, std::string_view fieldName) {
    const std::vector<SheetColumn>& columns = header.Columns.Columns;
    // The lookup goes by the field's own name, not the heading, so "Price" also finds a "List
    // Price" column. MapColumns refuses duplicates, so the first match is the sole one; a row
    // shorter than the header gives an empty text.
    for (std::size_t i = 0; i < columns.size() && i < row.Cells.size(); ++i) {
        const SheetColumn& c = columns[i];
        bool match = c.Role == SheetColumn::Role::Name
                         ? fieldName == "Name"
                         : c.Role == SheetColumn::Role::Field && c.Field->Name == fieldName;
        if (match)
            return std::string(TrimBlanks(row.Cells[i]));
    }
    return {};
}

std::string RowFileName(std::string_view sheetStem, const ListingRow& row) {
    if (row.Flyer && !row.Flyer->Name.empty())
        return row.Flyer->Name;
    // The stem gives way so that the name and its extension fit a file
    // name; it is cut before a whole character (never inside one of UTF-8's
    // multi-byte sequences), and the row number stays whole.
    const std::string suffix = "-" + std::to_string(row.Number);
    std::size_t keep = std::min(sheetStem.size(), MaxNameBytes - suffix.size());
    // sheetStem[keep] is the first byte dropped. If it is a continuation byte, the cut would split
    // a character, so keep steps back to its lead byte: "é" (C3 A9) cut at 1 goes back to 0. The
    // test on the size keeps the index in range.
    if (keep < sheetStem.size())
        while (keep > 0 && (static_cast<unsigned char>(sheetStem[keep]) & 0xC0) == 0x80)
            --keep;
    return std::string(sheetStem.substr(0, keep)) + suffix;
}

} // namespace porchlit
