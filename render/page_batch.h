#pragma once

#include <QString>

#include <vector>

#include "render/flyer_page.h"

namespace porchlit {

// Title of a PDF that holds the flyers of a whole run.
inline constexpr const char* CombinedPdfTitle = "Porchlit flyers";

// Every record as one US Letter page of one PDF, in order, for one print
// job; the fonts are embedded once for the whole file. On failure nothing
// half-written is left under that name.
WriteResult ExportCombinedPdf(const QString& path, const std::vector<FlyerRecord>& records, FlyerOwner owner);

} // namespace porchlit
