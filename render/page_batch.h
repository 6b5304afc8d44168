#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "flyer/write_result.h"
#include "render/flyer_page.h"

namespace porchlit {

// Flyers a page stream reads ahead before it cuts a run: a batch up to this
// size is planned as a whole, so that every worker gets the same share; a
// larger one is cut into runs as it comes. 0: two rounds of runs for the
// workers.
inline constexpr std::size_t DefaultReadAhead = 0;

// Title of a PDF that holds the flyers of a whole run.
inline constexpr const char* CombinedPdfTitle = "Porchlit flyers";

// Every record as one US Letter page of one PDF made in memory, in order;
// each font is embedded once for the whole file. Empty when the pages
// cannot be made. primer: a record drawn first on a page of its own, with
// every character of each of its fonts (see PageStream).
QByteArray RenderPdfPages(const std::vector<const FlyerRecord*>& records, FlyerOwner owner, const QString& title,
                          const FlyerRecord* primer = nullptr);

// The records as the pages of one PDF written to path, for one print job.
// On failure nothing half-written is left under that name.
WriteResult ExportCombinedPdf(const QString& path, const std::vector<FlyerRecord>& records, FlyerOwner owner,
                              int threads = 0, std::size_t readAhead = DefaultReadAhead);

struct PageExport {
    QString Path;
    PageFormat Format = PageFormat::Pdf;
    FlyerRecord Record;
};

// CPUs the process may run on: its affinity mask.
std::size_t UsableCpus();

// Ends the process's idle drawing threads now (waiting at most a few
// seconds for any still drawing), so that none ends later, while the
// application object and Qt's font database are being torn down. A
// program that ends right after its batches need not call it.
void EndDrawingThreads();

// Flyers exported as they are handed in, spread over threads, while the
// caller goes on reading: files of their own, pages of one combined PDF,
// or both. Memory stays the same however many flyers pass through: a
// handful of runs are in hand at a time, and the combined file is written
// as its pages are finished.
//
// PDFs are drawn as the pages of a few documents and then written out one
// page a file, so that their fonts are embedded once for the lot. The last
// ones of a batch are taken a page at a time by whichever worker is free,
// so that all workers finish together.
// The combined file is drawn in runs on every worker too; each run first
// draws the batch's first flyer and every character of its fonts on a page
// that is left out, so that the fonts of all runs come out the same and
// are embedded once in the file.
class PageStream {
public:
    // told(path, result): how each file ended, in the order handed in (the
    // combined file last), on the thread that calls Add or Finish.
    using Told = std::function<void(const QString& path, const WriteResult& result)>;

    // threads 0: one per CPU of the affinity mask; fewer when images (PNG
    // pages may come) at this resolution would take too much memory.
    PageStream(int dpi, FlyerOwner owner, bool images, Told told, int threads = 0,
               std::size_t readAhead = DefaultReadAhead);
    ~PageStream(); // Finish
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;

    void Add(PageExport page);
    // The next page of the combined PDF at path (the same path every time).
    void AddCombined(const QString& path, const FlyerRecord& record);
    // Waits until every file is written and told.
    void Finish();

private:
    struct State;
    std::shared_ptr<State> S;
};

// Exports many flyers, each to its own file, through a PageStream. Result:
// how each ended, in the order given.
std::vector<WriteResult> ExportPages(const std::vector<PageExport>& pages, int dpi, FlyerOwner owner, int threads = 0,
                                     std::size_t readAhead = DefaultReadAhead);

} // namespace porchlit
