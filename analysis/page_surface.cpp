/*
 * Forwards default text drawing to the shared rules, handing them this surface as device.
 */
#include "analysis/page_surface.h"

#include "analysis/draw_text.h"

namespace porchlit {

int PageSurface::DrawText(const PageRect& rect, std::string_view text, unsigned format) {
    return DrawTextRules(*this, rect, text, format);
}

} // namespace porchlit
