#pragma once

#include <string_view>

#include "analysis/page_surface.h"

namespace porchlit {

// The draw-text rules every surface shares, run over the surface's own
// primitives (metrics, measuring and drawing a run, clipping):
//  - CR, LF and CR LF end a line unless DT_SINGLELINE; a final line end opens
//    no further line. In a single line CR and LF take no room and draw nothing.
//  - DT_WORDBREAK also breaks at the last blank before a word that would pass
//    the right edge; blanks at such a break are dropped; a word wider than the
//    rectangle stands alone on its line and is not split.
//  - Lines are placed left, centred (DT_CENTER) or flush right (DT_RIGHT);
//    with DT_SINGLELINE the line sits at the top, centred (DT_VCENTER) or at
//    the bottom (DT_BOTTOM).
//  - DT_EXPANDTABS puts tab stops every eight average character widths from
//    the line's start; without it a tab is an ordinary character.
//  - '&' is always an ordinary character.
//  - Output is clipped to the rectangle unless DT_NOCLIP.
// Returns the height of all lines (lines x line height), whether they fit or not.
int DrawTextRules(PageSurface& surface, const PageRect& rect, std::string_view text, unsigned format);

} // namespace porchlit
