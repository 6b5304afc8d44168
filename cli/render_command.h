#pragma once

#include "cli/render_args.h"

namespace porchlit {

// Does the work; returns the exit code (0, or 1 when a document or an output
// failed; the others are still done). Messages go to stderr, JSON to stdout.
int RunRender(const RenderOptions& options);

} // namespace porchlit
