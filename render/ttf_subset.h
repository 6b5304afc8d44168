#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace porchlit {

// A TrueType font cut down to the glyphs a PDF actually draws, so that a
// flyer embeds a few kilobytes of outlines instead of the whole face.

// Reads a table of the font by its tag (e.g. 'glyf' as 0x676C7966); empty when absent.
using SfntTable = std::function<std::string(std::uint32_t tag)>;

// A table's tag from its four letters: SfntTag("glyf") is 0x676C7966.
constexpr std::uint32_t SfntTag(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

struct TrueTypeFacts { // what a PDF font descriptor needs, in font units
    int UnitsPerEm = 0;
    int XMin = 0, YMin = 0, XMax = 0, YMax = 0; // head bbox
    int Ascent = 0, Descent = 0;                // hhea ascender/descender (descender negative)
    // nameID 6 (Windows UTF-16BE or Mac Roman), cut down to [A-Za-z0-9-_.+] and at most
    // 63 characters so it can go into a PDF name as is; empty if the font has none.
    std::string PostScriptName;
    // What the face itself is, as a font engine reads it: OS/2's selection
    // bits where the face has them, else the header's style bits.
    bool Bold = false, Italic = false;
};

struct TrueTypeSubset {
    std::string Bytes; // a complete sfnt (TrueType 0x00010000) file
    // New glyph id -> original glyph id: the glyphs asked for, in that order, then any
    // composite components pulled in (each once).
    std::vector<std::uint16_t> Glyphs;
    std::vector<std::uint16_t> Advances;        // advance width of each new glyph, font units
    int XMin = 0, YMin = 0, XMax = 0, YMax = 0; // the union of the new glyphs' boxes, also in its head
};

// Facts of a font; nullopt when head/hhea are missing or damaged.
std::optional<TrueTypeFacts> ReadTrueTypeFacts(const SfntTable& table);

// A subset holding only `glyphs` (original ids; glyphs[0] must be 0, .notdef, and ids are
// unique), renumbered: new id i is glyphs[i]. Composite glyphs keep working: their
// components are added at the end of the list and the references inside the copied glyph
// data are rewritten to the new ids. Each glyph's hinting instructions are left out,
// and the head's box is the subset's own. The subset carries OS/2, glyf, head, hhea, hmtx, loca,
// maxp and a small name table; no hinting programs, since the PDF is drawn unhinted.
// nullopt when the font has no glyf/loca (e.g. CFF), when `glyphs` breaks the rules above,
// or when the tables are damaged (offsets past the end, composite loops or nesting deeper
// than any real font, ...).
std::optional<TrueTypeSubset> SubsetTrueType(const SfntTable& table, const std::vector<std::uint16_t>& glyphs);

// For each glyph id in `glyphs` (original ids), the lowest code point below 0x10000 that
// the font's Unicode cmap maps to it, or 0 if none (always 0 for glyph 0, and never a
// surrogate or U+FFFF). Reads the (3,1)/(0,x) format 4 subtable when there is one, else
// (3,10)/(0,4) format 12 restricted to the BMP, else a Unicode format 6. The cost follows
// the cmap's size and the glyph count, not the 65536 code points.
std::vector<char16_t> FirstCodePoints(const SfntTable& table, const std::vector<std::uint16_t>& glyphs);

// Whether the face's licence lets a document carry a subset of its outlines,
// by the embedding bits of its OS/2 table (fsType): not when embedding is
// restricted and neither preview-and-print nor editable embedding is granted
// besides, when only bitmaps may go, or when the face may not be subset. A
// face without an OS/2 table says nothing against it.
bool MaySubsetOutlines(const SfntTable& table);

} // namespace porchlit
