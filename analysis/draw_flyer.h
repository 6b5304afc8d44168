#pragma once

#include <array>
#include <string_view>

#include "analysis/page_surface.h"
#include "flyer/flyer_record.h"

namespace porchlit {

inline constexpr int PageWidth = 12240; // US Letter, page units
inline constexpr int PageHeight = 15840;

using SectionRects = std::array<PageRect, FontSlotCount>;

// The font a section's text is drawn in.
FontRequest SectionFontRequest(const FlyerRecord& record, int slot);

// Makes the section's font and colour current on the surface.
void SelectSectionFont(const FlyerRecord& record, int slot, PageSurface& surface);

// Draws the whole flyer and returns where its ten sections lie.
SectionRects DrawFlyer(const FlyerRecord& record, std::string_view ownerName, std::string_view ownerCompany,
                       PageSurface& surface);

} // namespace porchlit
