#pragma once

#include "cli/render_args.h"
#include "flyer/flyer_record.h"

namespace porchlit {

// --to-sheet: the documents, each read over the settings, as the rows of a
// listing sheet. Every field that --data would refuse or read otherwise is
// named on stderr and makes the exit code 1; the sheet is written anyway.
int RunToSheet(const RenderOptions& options, const FlyerRecord& settings);

} // namespace porchlit
