/*
 * Builds the sheet's text in memory from the documents, reads that text back to find what would
 * not survive, and only then writes it out in one call. A problem raises the exit code to 1 but
 * stops neither the remaining documents nor the writing.
 */
#include "cli/to_sheet.h"

#include "cli/run_flyers.h"
#include "flyer/atomic_file.h"
#include "sheet/sheet_numbers.h"
#include "sheet/sheet_reader.h"
#include "sheet/sheet_writer.h"

namespace porchlit {

int RunToSheet(const RenderOptions& options, const FlyerRecord& settings) {
    int exitCode = 0;
    std::string sheet = SheetStart();
    std::vector<RunFlyer> rows;
    for (const QString& document : options.Documents) {
        RunFlyer flyer;
        if (!LoadFlyer(document, settings, flyer)) {
            exitCode = 1;
            continue;
        }
        // The line and the rows entry are added together, and a failed document adds neither, so
        // rows stays in step with the sheet.
        sheet += SheetRowLine(flyer.OutName.toStdString(), flyer.Record);
        rows.push_back(std::move(flyer));
    }

    // Read back as --data will read it here, with the same decimal mark
    // when the sheet shows none: each row starts from the same settings.
    SheetOptions readOptions;
    readOptions.FallbackDecimalMark = UserDecimalMark();
    Listing back = ReadListing(sheet, settings, readOptions);
    auto tell = [&](const RunFlyer& row, const std::string& problem) {
        Complain(row.Label.toString(), problem);
        exitCode = 1;
    };
    for (const ListingRow& row : back.Rows) {
        // The first flyer is row 2, so row 2 is rows[0] and row 3 is rows[1]; a smaller number
        // wraps to a huge index and fails the bounds check.
        std::size_t at = static_cast<std::size_t>(row.Number - 2);
        if (!row.Flyer && at < rows.size() && row.Reason.starts_with("Name"))
            tell(rows[at], row.Reason);
    }
    for (const RunFlyer& row : rows)
        for (const std::string& problem : SheetRowProblems(row.Record, settings, back.Header.DecimalMark))
            tell(row, problem);

    WriteResult written = ReplaceFileAtomically(ToPath(options.ToSheetPath), sheet);
    if (!written) {
        Complain(options.ToSheetPath, written.Message());
        exitCode = 1;
    }
    return exitCode;
}

} // namespace porchlit
