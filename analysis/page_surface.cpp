#include "analysis/page_surface.h"

namespace porchlit {

int PageSurface::DrawText(const PageRect&, std::string_view, unsigned) { return 0; }

} // namespace porchlit
