#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "flyer/write_result.h"
#include "render/flyer_page.h"

namespace porchlit {

// Title of a PDF that holds the flyers of a whole run.
inline constexpr const char* CombinedPdfTitle = "Porchlit flyers";

// Every record as one US Letter page of one PDF made in memory, in order;
// each font is embedded once for the whole file. Empty when the pages
// cannot be made.
QByteArray RenderPdfPages(const std::vector<const FlyerRecord*>& records, FlyerOwner owner, const QString& title);

// The pages of RenderPdfPages written to path, for one print job. On
// failure nothing half-written is left under that name.
WriteResult ExportCombinedPdf(const QString& path, const std::vector<FlyerRecord>& records, FlyerOwner owner);

struct PageExport {
    QString Path;
    PageFormat Format = PageFormat::Pdf;
    FlyerRecord Record;
};

// CPUs the process may run on: its affinity mask.
std::size_t UsableCpus();

// Exports many flyers, each to its own file, spread over threads (threads
// 0: one per CPU of the affinity mask, fewer when large images would take
// too much memory). Neighbouring PDFs are drawn as pages of one document
// and then written out one page a file, so that their fonts are embedded
// once for the lot. Result: how each ended,
// in the order given.
std::vector<WriteResult> ExportPages(const std::vector<PageExport>& pages, int dpi, FlyerOwner owner, int threads = 0);

} // namespace porchlit
