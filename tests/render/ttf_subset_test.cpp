/*
 * Tests a TrueType subsetter by cutting glyphs out of installed fonts and out of small fonts built
 * in memory, then reading the result back with big-endian helpers that share no code with it. A
 * font travels as a map from table tag to table bytes: Font and TinyFont::Build produce such maps,
 * ReaderOf wraps one in the lookup callback that the functions under test take, and ParseSfnt
 * turns the subset's file bytes back into a map. ExpectSoundSubset holds the rules a subset must
 * meet, and tests on real, built and randomly damaged fonts call it. Maps from Font are cached and
 * shared between tests, so a test that wants to change one copies it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "render/ttf_subset.h"

namespace porchlit {
namespace {

// The subsetter's output is judged by a reader of the test's own, kept apart
// from the code under test. It reads through std::string::at, so anything it
// cannot find fails the test with an exception instead of reading stray memory.

using Tables = std::map<std::uint32_t, std::string>;

// Packs four characters with the first in the top byte, so comparing tags as numbers gives the
// same order as comparing their letters; "head" becomes 0x68656164. The parameter type accepts an
// array of exactly five chars, that is, a four-letter literal and its terminator.
constexpr std::uint32_t Tag(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

// The wider readers all end here, so this one at() bounds-checks them too. The unsigned cast
// matters where char is signed: a byte 0xFF would otherwise widen to 0xFFFFFFFF and swamp the bits
// that Be16 combines with it.
std::uint32_t Be8(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s.at(at));
}

std::uint32_t Be16(const std::string& s, std::size_t at) {
    return Be8(s, at) << 8 | Be8(s, at + 1);
}

// Two's complement by hand: 0xFFCE is 65486, and 65486 - 65536 gives -50.
int Be16s(const std::string& s, std::size_t at) {
    const std::uint32_t v = Be16(s, at);
    return v >= 0x8000 ? int(v) - 0x10000 : int(v);
}

std::uint32_t Be32(const std::string& s, std::size_t at) {
    return Be16(s, at) << 16 | Be16(s, at + 2);
}

// Overwrites two bytes in place and never changes the length, so offsets elsewhere in the table
// stay valid. Bits above the low 16 are dropped, and a field that is not there throws.
void Put16(std::string& s, std::size_t at, std::uint32_t v) {
    s.at(at) = char(v >> 8);
    s.at(at + 1) = char(v);
}

// Keeps the low 16 bits of the value, so a size or a negative number already converted to unsigned
// can be passed straight in.
void Add16(std::string& s, std::uint32_t v) {
    s.push_back(char(v >> 8));
    s.push_back(char(v));
}

void Add32(std::string& s, std::uint32_t v) {
    Add16(s, v >> 16);
    Add16(s, v & 0xFFFF);
}

// Rounds up to a multiple of four: 19 gives 20, 20 stays 20 and 0 stays 0.
std::size_t Round4(std::size_t n) {
    return (n + 3) / 4 * 4;
}

// Sum of the big-endian 32-bit words, the last one filled out with zeros.
std::uint32_t WordSum(const std::string& s) {
    // Works on a padded copy so that the last Be32 finds a whole word; 5 bytes are summed as 8.
    std::string padded = s;
    padded.resize(Round4(s.size()), '\0');
    // Unsigned arithmetic wraps modulo 2^32, which is how sfnt checksums are defined.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < padded.size(); i += 4)
        sum += Be32(padded, i);
    return sum;
}

// One 16-byte directory record. The members stand in file order because ParseSfnt fills them
// positionally; Offset counts from the start of the file, and Length leaves out the padding.
struct DirectoryEntry {
    std::uint32_t Tag, CheckSum, Offset, Length;
};

// Holds the font twice over: Directory keeps the stored order and any repeated tag, while Data,
// being a map, sorts the tags and holds one table for each. Checks on order or count therefore
// have to use Directory.
struct Sfnt {
    std::uint32_t Version = 0;
    std::uint32_t SearchRange = 0, EntrySelector = 0, RangeShift = 0;
    std::vector<DirectoryEntry> Directory; // as stored
    Tables Data;
};

// Reads the 12-byte header and then cuts each table out by its own directory entry. A header,
// entry or table that does not fit in the file throws; checksums, alignment and overlap are left
// to ExpectSoundSubset.
Sfnt ParseSfnt(const std::string& file) {
    Sfnt font;
    font.Version = Be32(file, 0);
    const std::uint32_t count = Be16(file, 4);
    font.SearchRange = Be16(file, 6);
    font.EntrySelector = Be16(file, 8);
    font.RangeShift = Be16(file, 10);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The records follow the 12-byte header, 16 bytes apiece, so the third one (i = 2) starts
        // at 44.
        const std::size_t at = 12 + 16 * i;
        const DirectoryEntry e{Be32(file, at), Be32(file, at + 4), Be32(file, at + 8), Be32(file, at + 12)};
        // This test has to come before substr, which would quietly return a shorter table instead
        // of failing. The offset is widened first so that, with a 64-bit size_t, the sum of two
        // 32-bit values cannot wrap.
        if (std::size_t(e.Offset) + e.Length > file.size())
            throw std::out_of_range("table past the end of the file");
        font.Directory.push_back(e);
        font.Data[e.Tag] = file.substr(e.Offset, e.Length);
    }
    return font;
}

// The callback holds a reference, so the map must outlive it; passing a temporary map works only
// within the one full expression that uses it. A missing table reads as an empty string, which
// makes absent and empty tables look alike to the code under test.
SfntTable ReaderOf(const Tables& tables) {
    return [&tables](std::uint32_t tag) {
        const auto it = tables.find(tag);
        return it == tables.end() ? std::string() : it->second;
    };
}

// Fixed paths on a Linux system. Where a font is not at its path, Font returns null and the tests
// skip it or skip themselves.
const std::string LiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string LiberationSerifItalic = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf";
const std::string LiberationMonoItalic = "/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf";
const std::string DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string DejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string DejaVuExtraLight = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";

// The tables of an installed font; null when the machine does not have it.
const Tables* Font(const std::string& path) {
    // Lives for the whole test run, so each file is read at most once. A missing file is
    // remembered too, as an empty optional. The returned pointers stay valid when more fonts are
    // added, because std::map does not move its elements.
    static std::map<std::string, std::optional<Tables>> loaded;
    auto [it, fresh] = loaded.try_emplace(path);
    if (fresh) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            it->second = ParseSfnt(file).Data;
        }
    }
    return it->second ? &*it->second : nullptr;
}

// Declares the variable in the caller's scope and, without the font, leaves the test. GTEST_SKIP
// returns from the enclosing function, so this belongs directly in a test body, as a statement of
// its own; a lambda or helper would only end itself.
#define NEED_FONT(var, path)                                                                                           \
    const Tables* var = Font(path);                                                                                    \
    if (var == nullptr)                                                                                                \
    GTEST_SKIP() << "no " << (path)

// --- The test's reading of glyphs, metrics, cmap and names -----------------

std::uint32_t NumGlyphs(const Tables& t) {
    // The glyph count follows the 32-bit version at the start of maxp.
    return Be16(t.at(Tag("maxp")), 4);
}

// Returns the half-open byte range of a glyph within glyf. The word at byte 50 of head selects the
// loca form: 1 means 32-bit byte offsets, otherwise 16-bit halves, so a stored 10 means byte 20.
// The end is the next glyph's start, which is why loca needs one entry more than there are glyphs.
std::pair<std::size_t, std::size_t> GlyphRange(const Tables& t, std::uint32_t g) {
    const std::string& loca = t.at(Tag("loca"));
    if (Be16s(t.at(Tag("head")), 50) == 1)
        return {Be32(loca, 4 * g), Be32(loca, 4 * g + 4)};
    return {2 * Be16(loca, 2 * g), 2 * Be16(loca, 2 * g + 2)};
}

// A glyph whose start equals its end, such as a space, gives an empty string. The data may include
// the padding that follows the outline.
std::string GlyphData(const Tables& t, std::uint32_t g) {
    const auto [start, end] = GlyphRange(t, g);
    return t.at(Tag("glyf")).substr(start, end - start);
}

// The first word of a glyph is its contour count, and a negative count marks a composite. The
// empty test has to come first, since a glyph without an outline has no header to read.
bool IsComposite(const std::string& glyph) {
    return !glyph.empty() && Be16s(glyph, 0) < 0;
}

// (offset of the glyph index inside the glyph, glyph index) of each component.
std::vector<std::pair<std::size_t, std::uint32_t>> Components(const std::string& glyph) {
    std::vector<std::pair<std::size_t, std::uint32_t>> found;
    if (!IsComposite(glyph))
        return found;
    // Components begin after the 10-byte header: the contour count and four box values.
    std::size_t at = 10;
    for (;;) {
        const std::uint32_t flags = Be16(glyph, at);
        found.emplace_back(at + 2, Be16(glyph, at + 2));
        // Bit 0 says that the two arguments are words instead of bytes: 2 + 2 + 4 = 8 bytes, or 2
        // + 2 + 2 = 6.
        at += (flags & 1) ? 8 : 6; // flags, index, two arguments
        // An optional scale follows the arguments: one value (2 bytes), separate x and y (4) or a
        // 2x2 matrix (8).
        if (flags & 0x08)
            at += 2;
        else if (flags & 0x40)
            at += 4;
        else if (flags & 0x80)
            at += 8;
        // Bit 0x20 promises another component. If the promise runs past the data, the next Be16
        // throws, so the loop ends on damaged glyphs as well.
        if (!(flags & 0x20))
            return found;
    }
}

// A glyph as the subset holds it: without its hinting instructions. A
// simple glyph keeps its instruction length, as 0; a composite loses them
// after its last component and the flag (0x100) that announced them.
std::string WithoutInstructions(const std::string& glyph) {
    if (glyph.empty())
        return glyph;
    if (!IsComposite(glyph)) {
        // The instruction length follows the header and one end point word per contour; with one
        // contour it is at 10 + 2 = 12.
        const std::size_t lengthAt = 10 + 2 * Be16(glyph, 0);
        // Keeps everything before the length, writes a zero length, and resumes after the old
        // instructions, so flags and coordinates stay byte for byte. A glyph with no instructions
        // comes out unchanged.
        return glyph.substr(0, lengthAt) + std::string(2, '\0') + glyph.substr(lengthAt + 2 + Be16(glyph, lengthAt));
    }
    std::string out = glyph;
    // `last` trails `at` by one component, so that after the loop it still points at the flags of
    // the final one.
    std::size_t at = 10, last = 10;
    for (;;) {
        const std::uint32_t flags = Be16(glyph, at);
        last = at;
        at += (flags & 1) ? 8 : 6;
        at += (flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
        if (!(flags & 0x20))
            break;
    }
    // Only the final component's flags are touched; a 0x100 bit on an earlier one would stay as it
    // was.
    Put16(out, last, Be16(glyph, last) & ~0x100u);
    // `at` now stands just past the last component, so the cut drops the instruction count, the
    // instructions and any padding.
    return out.substr(0, at);
}

// (advance, left side bearing) of an original glyph.
std::pair<std::uint32_t, std::uint32_t> Metric(const Tables& t, std::uint32_t g) {
    // The first `full` glyphs have 4-byte records; later ones store only a bearing and share the
    // last advance. With 2 full records, glyph 3 takes its advance from byte 4 and its bearing
    // from byte 8 + 2 = 10. Needs at least one full record. The bearing is returned as raw
    // unsigned bits, good for comparing but not for arithmetic.
    const std::string& hmtx = t.at(Tag("hmtx"));
    const std::uint32_t full = Be16(t.at(Tag("hhea")), 34);
    if (g < full)
        return {Be16(hmtx, 4 * g), Be16(hmtx, 4 * g + 2)};
    return {Be16(hmtx, 4 * (full - 1)), Be16(hmtx, 4 * full + 2 * (g - full))};
}

// The glyph a code point shows through the (3,1) format 4 subtable, looked
// up the way a text engine does it: the first segment ending at or after it.
std::uint32_t GlyphOfCode(const Tables& t, std::uint32_t code) {
    const std::string& cmap = t.at(Tag("cmap"));
    // Zero can stand for "not found" because offset 0 is the cmap header itself, where no subtable
    // can start.
    std::size_t sub = 0;
    for (std::uint32_t i = 0; i < Be16(cmap, 2); ++i)
        if (Be16(cmap, 4 + 8 * i) == 3 && Be16(cmap, 6 + 8 * i) == 1)
            sub = Be32(cmap, 8 + 8 * i);
    if (sub == 0 || Be16(cmap, sub) != 4)
        throw std::runtime_error("no (3,1) format 4 cmap");
    // The subtable stores twice the segment count.
    const std::uint32_t segments = Be16(cmap, sub + 6) / 2;
    for (std::uint32_t i = 0; i < segments; ++i) {
        // Four parallel arrays of words follow the 14-byte header, with one spare word after the
        // end codes. For 2 segments they start at 14, 20, 24 and 28 from the subtable.
        const std::size_t ends = sub + 14, starts = ends + 2 * segments + 2;
        const std::size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
        if (Be16(cmap, ends + 2 * i) < code)
            continue;
        const std::uint32_t start = Be16(cmap, starts + 2 * i);
        // The first segment that ends at or after the code also starts after it, so the code lies
        // in a gap. Going on to later segments would not be what a lookup does.
        if (start > code)
            return 0;
        const std::uint32_t delta = Be16(cmap, deltas + 2 * i);
        const std::uint32_t offset = Be16(cmap, offsets + 2 * i);
        // Deltas work modulo 65536, so a mask is enough and negative deltas need no special case.
        if (offset == 0)
            return (code + delta) & 0xFFFF;
        // The range offset counts bytes from its own position in the table, not from the start of
        // the glyph array.
        const std::uint32_t g = Be16(cmap, offsets + 2 * i + offset + 2 * (code - start));
        // A zero in the glyph array means no glyph, and the delta must not turn it into one.
        return g == 0 ? 0 : (g + delta) & 0xFFFF;
    }
    return 0;
}

// Every glyph's lowest code point, by asking about each of them in turn.
std::vector<char16_t> LowestCodesByLookup(const Tables& t) {
    // Indexed by glyph. Zero means that no code point leads there, so glyph 0 stays at zero as
    // well.
    std::vector<char16_t> lowest(NumGlyphs(t), 0);
    // Counts downwards so that a lower code point overwrites a higher one and the lowest remains.
    // U+0000 is left out because zero is the "none" mark, and U+FFFF is left out too.
    for (std::uint32_t c = 0xFFFE; c >= 1; --c) {
        // Surrogates are halves of UTF-16 pairs and not characters, so a mapping from one must not
        // count.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::uint32_t g = GlyphOfCode(t, c);
        if (g != 0 && g < lowest.size())
            lowest[g] = char16_t(c);
    }
    return lowest;
}

// Returns nullopt when no record matches, which differs from a record with empty text. The bytes
// are read as big-endian UTF-16, so this suits platform 3 but not Mac Roman records.
std::optional<std::u16string> NameOf(const Tables& t, std::uint32_t platform, std::uint32_t encoding,
                                     std::uint32_t language, std::uint32_t nameId) {
    const std::string& name = t.at(Tag("name"));
    // String offsets in the records count from this point and not from the start of the table.
    const std::uint32_t storage = Be16(name, 4);
    for (std::uint32_t i = 0; i < Be16(name, 2); ++i) {
        const std::size_t r = 6 + 12 * i;
        if (Be16(name, r) != platform || Be16(name, r + 2) != encoding || Be16(name, r + 4) != language ||
            Be16(name, r + 6) != nameId)
            continue;
        std::u16string text;
        // The stored length is in bytes, so each step covers one 16-bit unit.
        for (std::uint32_t k = 0; k < Be16(name, r + 8); k += 2)
            text.push_back(char16_t(Be16(name, storage + Be16(name, r + 10) + k)));
        return text;
    }
    return std::nullopt;
}

// --- What every subset must be ----------------------------------------------

// Checks `subset` as a whole file against the font it was cut from.
void ExpectSoundSubset(const Tables& original, const std::vector<std::uint16_t>& asked, const TrueTypeSubset& subset) {
    // A failing ASSERT returns from this helper alone. Callers wrap it in ASSERT_NO_FATAL_FAILURE
    // so that their own test stops as well.
    const Sfnt out = ParseSfnt(subset.Bytes);
    const std::size_t count = subset.Glyphs.size();
    ASSERT_EQ(subset.Advances.size(), count);
    ASSERT_GE(count, asked.size());
    // Callers number glyphs by their place in the request, so the request must come back unchanged
    // at the front, with added components after it.
    EXPECT_TRUE(std::equal(asked.begin(), asked.end(), subset.Glyphs.begin()));
    EXPECT_EQ(std::set<std::uint16_t>(subset.Glyphs.begin(), subset.Glyphs.end()).size(), count) << "a glyph twice";

    // The directory: exactly these tables, in tag order, each where it says.
    std::vector<std::uint32_t> tags = {Tag("glyf"), Tag("head"), Tag("hhea"), Tag("hmtx"),
                                       Tag("loca"), Tag("maxp"), Tag("name")};
    // An empty OS/2 counts as none, since ReaderOf gives the subsetter the same empty string in
    // both cases.
    const bool os2 = original.count(Tag("OS/2")) && !original.at(Tag("OS/2")).empty();
    if (os2)
        tags.insert(tags.begin(), Tag("OS/2")); // upper case sorts first
    EXPECT_EQ(out.Version, 0x00010000u);
    ASSERT_EQ(out.Directory.size(), tags.size());
    // 8 tables: largest power of two 8, so 8 * 16, log2 8 = 3, 8 * 16 - 128 = 0;
    // 7 tables: 4, so 64, 2, 7 * 16 - 64 = 48.
    const std::map<std::size_t, std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> search = {{8, {128, 3, 0}},
                                                                                                   {7, {64, 2, 48}}};
    EXPECT_EQ(std::make_tuple(out.SearchRange, out.EntrySelector, out.RangeShift), search.at(tags.size()));
    // The first table may start right after the directory: 12 + 16 * 7 = 124 bytes for seven
    // tables, 140 for eight.
    std::size_t end = 12 + 16 * tags.size();
    // Tables need not lie in the file in directory order, so the overlap and padding checks walk a
    // copy sorted by offset, while the tag and checksum checks use the stored order.
    std::vector<DirectoryEntry> byOffset = out.Directory;
    std::sort(byOffset.begin(), byOffset.end(), [](auto& a, auto& b) { return a.Offset < b.Offset; });
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const DirectoryEntry& e = out.Directory[i];
        EXPECT_EQ(e.Tag, tags[i]) << i;
        EXPECT_EQ(byOffset[i].Offset % 4, 0u);
        EXPECT_GE(byOffset[i].Offset, end) << "tables overlap";
        // Moves past the padding as well, so the next table must start after it, and the last
        // value must match the file size even when the last table needed padding.
        end = byOffset[i].Offset + Round4(byOffset[i].Length);
        for (std::size_t k = byOffset[i].Offset + byOffset[i].Length; k < end; ++k)
            EXPECT_EQ(subset.Bytes.at(k), '\0') << "padding";
        std::string data = out.Data.at(e.Tag);
        // The checksum of head is taken with its adjustment field, bytes 8 to 11, as zero, because
        // the adjustment depends on the sum of the whole file and is filled in afterwards.
        if (e.Tag == Tag("head"))
            data.replace(8, 4, 4, '\0');
        EXPECT_EQ(e.CheckSum, WordSum(data)) << std::hex << e.Tag;
    }
    EXPECT_EQ(end, subset.Bytes.size());
    // The adjustment in head is chosen so that the whole file sums to this constant from the
    // TrueType format. Any byte changed after it was set makes this fail.
    EXPECT_EQ(WordSum(subset.Bytes), 0xB1B0AFBAu);

    // The copied tables: changed only where the glyph count or loca format shows.
    std::string head = out.Data.at(Tag("head"));
    // The subset uses 32-bit loca offsets even when the original font uses short ones.
    EXPECT_EQ(Be16(head, 50), 1u);
    std::string oldHead = original.at(Tag("head"));
    // Its box: the union of the boxes of the subset's glyphs that have an
    // outline, each from the original glyph's header.
    std::optional<std::array<int, 4>> box;
    for (std::uint16_t g : subset.Glyphs) {
        const std::string glyph = GlyphData(original, g);
        // A glyph without an outline has no header and so no box. Counting it as a box of zeros
        // would stretch the union to the origin.
        if (glyph.size() < 10)
            continue;
        const std::array<int, 4> b = {std::int16_t(Be16(glyph, 2)), std::int16_t(Be16(glyph, 4)),
                                      std::int16_t(Be16(glyph, 6)), std::int16_t(Be16(glyph, 8))};
        box = box ? std::array<int, 4>{std::min((*box)[0], b[0]), std::min((*box)[1], b[1]), std::max((*box)[2], b[2]),
                                       std::max((*box)[3], b[3])}
                  : b;
    }
    // When no glyph of the subset has an outline, the box is all zeros.
    const std::array<int, 4> want = box.value_or(std::array<int, 4>{0, 0, 0, 0});
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::int16_t(Be16(head, 36 + 2 * k)), want[k]) << "box " << k;
    EXPECT_EQ((std::array<int, 4>{subset.XMin, subset.YMin, subset.XMax, subset.YMax}), want);
    // Puts the original's adjustment, box and loca format back, so that one comparison proves the
    // rest of head unchanged. The hhea and maxp checks below do the same with their glyph counts.
    head.replace(8, 4, oldHead, 8, 4);
    head.replace(36, 8, oldHead, 36, 8);
    head.replace(50, 2, oldHead, 50, 2);
    EXPECT_EQ(head, oldHead);
    std::string hhea = out.Data.at(Tag("hhea"));
    // Each glyph gets a full metric record in the subset, so the count of records equals the count
    // of glyphs.
    EXPECT_EQ(Be16(hhea, 34), count);
    Put16(hhea, 34, Be16(original.at(Tag("hhea")), 34));
    EXPECT_EQ(hhea, original.at(Tag("hhea")));
    std::string maxp = out.Data.at(Tag("maxp"));
    EXPECT_EQ(Be16(maxp, 4), count);
    Put16(maxp, 4, NumGlyphs(original));
    EXPECT_EQ(maxp, original.at(Tag("maxp")));
    if (os2) {
        EXPECT_EQ(out.Data.at(Tag("OS/2")), original.at(Tag("OS/2")));
    }

    // Each glyph: the original's bytes, component references renumbered.
    const std::string& loca = out.Data.at(Tag("loca"));
    // Entry i of loca is the start of new glyph i and entry i + 1 its end; the extra last entry
    // must be the size of glyf.
    const std::string& glyf = out.Data.at(Tag("glyf"));
    ASSERT_EQ(loca.size(), 4 * (count + 1));
    EXPECT_EQ(Be32(loca, 4 * count), glyf.size());
    std::set<std::uint32_t> referenced;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t start = Be32(loca, 4 * i), stop = Be32(loca, 4 * i + 4);
        ASSERT_LE(start, stop);
        EXPECT_EQ(start % 4, 0u);
        // The expected bytes are worked out from the original font, so a glyph whose instructions
        // were kept, or cut in the wrong place, shows up first as a wrong length.
        std::string before = WithoutInstructions(GlyphData(original, subset.Glyphs[i]));
        ASSERT_EQ(stop - start, Round4(before.size())) << "glyph " << i;
        std::string now = glyf.substr(start, before.size());
        EXPECT_EQ(glyf.substr(start + before.size(), stop - start - before.size()),
                  std::string(stop - start - before.size(), '\0'));
        const auto oldParts = Components(before);
        const auto newParts = Components(now);
        ASSERT_EQ(newParts.size(), oldParts.size());
        for (std::size_t k = 0; k < newParts.size(); ++k) {
            // Has to be an ASSERT: the next line uses the reference as an index into Glyphs.
            ASSERT_LT(newParts[k].second, count);
            // A new reference is a place in subset.Glyphs, and looking it up there gives back the
            // old glyph number. With glyphs {0, 3, 2, 1}, a reference to 3 means old glyph 1.
            EXPECT_EQ(subset.Glyphs[newParts[k].second], oldParts[k].second) << "glyph " << i << " part " << k;
            referenced.insert(oldParts[k].second);
            // Writes the old reference back once it has been checked, so the comparison after the
            // loop covers flags, arguments and scales without tripping over the renumbering.
            now.replace(newParts[k].first, 2, before, newParts[k].first, 2);
        }
        EXPECT_EQ(now, before) << "glyph " << i;

        // Both values are compared as raw 16-bit words, so negative bearings need no conversion.
        const auto [advance, lsb] = Metric(original, subset.Glyphs[i]);
        EXPECT_EQ(Be16(out.Data.at(Tag("hmtx")), 4 * i), advance) << "glyph " << i;
        EXPECT_EQ(Be16(out.Data.at(Tag("hmtx")), 4 * i + 2), lsb) << "glyph " << i;
        EXPECT_EQ(subset.Advances[i], advance) << "glyph " << i;
    }
    EXPECT_EQ(out.Data.at(Tag("hmtx")).size(), 4 * count);
    // Beyond what was asked, only components, and all of them.
    for (std::size_t i = asked.size(); i < count; ++i)
        EXPECT_TRUE(referenced.count(subset.Glyphs[i])) << "glyph " << i << " was not needed";
}

// Turns text into a request that the subsetter accepts: glyph 0 first and no glyph twice, since it
// refuses anything else. A character that the font lacks maps to glyph 0, which is already there.
// Each UTF-16 unit is looked up alone, so the text must stay within the BMP.
std::vector<std::uint16_t> GlyphsOfText(const Tables& t, const std::u16string& text) {
    std::vector<std::uint16_t> glyphs = {0};
    for (char16_t c : text) {
        const auto g = static_cast<std::uint16_t>(GlyphOfCode(t, c));
        if (std::find(glyphs.begin(), glyphs.end(), g) == glyphs.end())
            glyphs.push_back(g);
    }
    return glyphs;
}

// --- A small font made to order, for what installed fonts never do ----------

struct TinyFont {
    // Raw glyph bytes, with an empty string for a glyph without an outline. Metrics needs at least
    // as many entries, because Build reads one for every glyph.
    std::vector<std::string> Glyphs;
    std::vector<std::pair<std::uint16_t, std::int16_t>> Metrics; // advance, lsb
    // Glyphs from this index on store only a bearing and share the advance of the last full
    // record.
    std::size_t FullMetrics = 0;                                 // 0: one per glyph
    // Also decides the padding between glyphs: 4 bytes with long offsets, 2 with short ones, which
    // can only express even positions.
    bool LongLoca = true;
    // Copied in before the others, so a table that Build writes itself replaces one given here
    // under the same tag.
    Tables Extra;

    // Returns a fresh map at each call, so a test can damage its copy without touching the
    // TinyFont. The byte positions matter: the damage cases patch these tables by fixed offsets.
    Tables Build() const {
        Tables t = Extra;
        std::string head;
        Add32(head, 0x00010000);
        Add32(head, 0x00010000);
        Add32(head, 0);
        // The magic number of head, at bytes 12 to 15.
        Add32(head, 0x5F0F3CF5);
        Add16(head, 0);
        Add16(head, 1000); // unitsPerEm
        // Two 8-byte dates, left at zero; they bring the box that follows to byte 36.
        head.append(16, '\0');
        // Masking keeps the two's complement bits: -50 is written as 0xFFCE.
        for (int v : {-50, -200, 1000, 900})
            Add16(head, std::uint32_t(v) & 0xFFFF);
        Add16(head, 0);
        Add16(head, 8);
        Add16(head, 2);
        Add16(head, LongLoca ? 1 : 0);
        Add16(head, 0);
        t[Tag("head")] = head;

        const std::size_t full = FullMetrics ? FullMetrics : Glyphs.size();
        std::string hhea;
        Add32(hhea, 0x00010000);
        Add16(hhea, 900);
        Add16(hhea, std::uint32_t(-200) & 0xFFFF);
        // Unused fields as zeros: 8 bytes are written so far, and 26 more put the metric count at
        // byte 34, where Metric reads it.
        hhea.append(26, '\0');
        Add16(hhea, full);
        t[Tag("hhea")] = hhea;

        std::string maxp;
        // Version 0.5, the short form of maxp that holds only the glyph count.
        Add32(maxp, 0x00005000);
        Add16(maxp, Glyphs.size());
        t[Tag("maxp")] = maxp;

        std::string hmtx;
        for (std::size_t g = 0; g < Glyphs.size(); ++g) {
            // Past the full records only the bearing is written, so the table shrinks by 2 bytes
            // for each such glyph.
            if (g < full)
                Add16(hmtx, Metrics.at(g).first);
            Add16(hmtx, std::uint32_t(Metrics.at(g).second) & 0xFFFF);
        }
        t[Tag("hmtx")] = hmtx;

        std::string glyf, loca;
        for (const std::string& g : Glyphs) {
            // The offset is recorded before the glyph is appended, which makes it the glyph's
            // start. The short form stores half of it, exact because glyf has been padded to an
            // even size.
            LongLoca ? Add32(loca, glyf.size()) : Add16(loca, glyf.size() / 2);
            glyf += g;
            // A 19-byte outline takes 20 bytes either way, but a 26-byte composite takes 28 with
            // long offsets and stays 26 with short ones.
            glyf.resize(LongLoca ? Round4(glyf.size()) : (glyf.size() + 1) / 2 * 2, '\0');
        }
        // The closing entry, without which the last glyph would have no end.
        LongLoca ? Add32(loca, glyf.size()) : Add16(loca, glyf.size() / 2);
        t[Tag("glyf")] = glyf;
        t[Tag("loca")] = loca;
        return t;
    }
};

// A one-point outline: 10 header bytes, one end point, no instructions,
// one flag, one x and one y as words: 19 bytes, which padding must round up.
std::string SimpleGlyph(int width) {
    // In order: one contour, the box (0, 0, width, 100), end point 0 and an instruction length of
    // 0. Different widths give different bytes, so a mix-up of two such glyphs shows.
    std::string g;
    for (int v : {1, 0, 0, width, 100, 0, 0})
        Add16(g, std::uint32_t(v));
    // An on-curve point with none of the short or repeat bits set, so x and y each take a full
    // word.
    g.push_back(char(0x01));
    Add16(g, std::uint32_t(width));
    Add16(g, 50);
    return g;
}

struct Part {
    std::uint32_t Glyph;
    std::uint32_t Flags = 0; // besides MORE_COMPONENTS, which the builder sets
};

// Builds the 10-byte header with contour count -1, then one record for each part. The list should
// not be empty, since readers expect at least one record after the header.
std::string CompositeGlyph(const std::vector<Part>& parts) {
    std::string g;
    for (int v : {-1, 0, 0, 500, 700})
        Add16(g, std::uint32_t(v) & 0xFFFF);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Bit 0x0002 makes the arguments x and y offsets instead of point numbers; 0x0020 goes on
        // every part but the last.
        const std::uint32_t flags = parts[i].Flags | 0x0002 | (i + 1 < parts.size() ? 0x0020 : 0);
        Add16(g, flags);
        Add16(g, parts[i].Glyph);
        // Filler arguments: two words or two bytes, depending on bit 0. The byte pattern only has
        // to survive copying.
        g.append((flags & 1) ? 4 : 2, char(7));
        if (flags & 0x08)
            Add16(g, 0x4000); // 1.0 in 2.14
        else if (flags & 0x40)
            g.append(4, char(0x20));
        else if (flags & 0x80)
            g.append(8, char(0x10));
    }
    return g;
}

// Four glyphs: .notdef, an outline, a composite of it, an empty one.
TinyFont FourGlyphs() {
    TinyFont f;
    // The composite uses both argument sizes: its first part has word arguments (8 bytes), its
    // second has byte arguments and one scale (2 + 2 + 2 + 2 = 8), which with the header makes 26.
    // The damage table in RefusesWhatItCannotUse patches by these sizes, so a change here has to
    // be carried over there.
    f.Glyphs = {SimpleGlyph(400), SimpleGlyph(600), CompositeGlyph({{1, 0x0001}, {1, 0x0008}}), ""};
    f.Metrics = {{500, 10}, {600, 20}, {610, 30}, {250, 0}};
    return f;
}

// --- The subset -------------------------------------------------------------

TEST(TtfSubset, InstalledFontsCutDownToTheAskedGlyphs) {
    struct Case {
        std::string Path;
        const char* Why;
    };
    const Case cases[] = {
        {LiberationSans, "an ordinary face"},
        {LiberationSerifItalic, "another"},
        {LiberationMonoItalic, "2425 glyphs, 2423 full metrics: the last two share an advance"},
        {DejaVuSansMono, "4 full metrics for thousands of glyphs"},
        {DejaVuExtraLight, "short loca offsets"},
        {DejaVuSans, "composites nested in composites"},
    };
    // Counts the fonts found, so the test is reported as skipped only when it checked nothing; one
    // missing font merely narrows it.
    int tried = 0;
    for (const Case& c : cases) {
        const Tables* font = Font(c.Path);
        if (font == nullptr)
            continue;
        ++tried;
        SCOPED_TRACE(c.Path + ": " + c.Why);
        // Text with accented letters (composites in all of these), a space (no
        // outline), and the last two glyphs, which lie in the shared-advance
        // run where a font has one.
        std::vector<std::uint16_t> asked = GlyphsOfText(*font, u"Porchlit fly\u00E9r \u00C5\u00F1\u01FA 2024!");
        // The text may already have reached one of these two, and the subsetter refuses a glyph
        // asked for twice.
        for (std::uint32_t g : {NumGlyphs(*font) - 1, NumGlyphs(*font) - 2})
            if (std::find(asked.begin(), asked.end(), g) == asked.end())
                asked.push_back(std::uint16_t(g));
        // Makes sure that the request really includes a glyph without an outline in this font.
        ASSERT_TRUE(GlyphData(*font, GlyphOfCode(*font, ' ')).empty());

        const std::optional<TrueTypeSubset> subset = SubsetTrueType(ReaderOf(*font), asked);
        ASSERT_TRUE(subset);
        ASSERT_NO_FATAL_FAILURE(ExpectSoundSubset(*font, asked, *subset));
        EXPECT_GT(subset->Glyphs.size(), asked.size()) << "the accents came with their letters";

        // What the subset says of itself is what the font said, but for its
        // box, which is its own.
        Tables out = ParseSfnt(subset->Bytes).Data;
        const std::optional<TrueTypeFacts> before = ReadTrueTypeFacts(ReaderOf(*font));
        const std::optional<TrueTypeFacts> after = ReadTrueTypeFacts(ReaderOf(out));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(std::tie(after->UnitsPerEm, after->Ascent, after->Descent, after->PostScriptName),
                  std::tie(before->UnitsPerEm, before->Ascent, before->Descent, before->PostScriptName));
        EXPECT_EQ(std::tie(after->XMin, after->YMin, after->XMax, after->YMax),
                  std::tie(subset->XMin, subset->YMin, subset->XMax, subset->YMax));
        for (std::uint32_t id : {1, 2, 4, 6})
            EXPECT_EQ(NameOf(out, 3, 1, 0x409, id), NameOf(*font, 3, 1, 0x409, id)) << "name " << id;

        // The subset is itself a font the subsetter can read: all of it again
        // gives the same glyphs back, numbered as they are.
        std::vector<std::uint16_t> all(subset->Glyphs.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = std::uint16_t(i);
        // Asks for glyphs 0 to n - 1 of the subset itself. Every component is already in the
        // request, so nothing may be added or renumbered.
        const std::optional<TrueTypeSubset> again = SubsetTrueType(ReaderOf(out), all);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Glyphs, all);
        EXPECT_EQ(again->Advances, subset->Advances);
        // The instructions went in the first pass and the references map to themselves, so a
        // second pass must give the same glyf bytes.
        EXPECT_EQ(ParseSfnt(again->Bytes).Data.at(Tag("glyf")), out.at(Tag("glyf")));
    }
    if (tried == 0)
        GTEST_SKIP() << "none of the fonts is installed";
}

TEST(TtfSubset, CompositesBringTheirComponentsRenumbered) {
    NEED_FONT(font, LiberationSans);
    const std::uint32_t eAcute = GlyphOfCode(*font, 0xE9), e = GlyphOfCode(*font, 'e');
    const auto parts = Components(GlyphData(*font, eAcute));
    // In this face é is e with an accent on top.
    ASSERT_EQ(parts.size(), 2u);
    // Fixes the order of the records, e before accent, on which the expected glyph lists below
    // depend.
    ASSERT_EQ(parts[0].second, e);
    const std::uint32_t accent = parts[1].second;

    struct Case {
        std::vector<std::uint16_t> Asked;
        std::vector<std::uint32_t> Glyphs; // what comes out
        std::vector<std::uint32_t> Refs;   // the new ids é's record holds
    };
    // Glyph numbers are held as 32 bits, and a braced list does not accept a narrowing conversion
    // without a cast.
    const auto u16 = [](std::uint32_t g) { return std::uint16_t(g); };
    const Case cases[] = {
        // Both parts are new: they follow in the record's order.
        {{0, u16(eAcute)}, {0, eAcute, e, accent}, {2, 3}},
        // e already asked for keeps its place; only the accent is added.
        {{0, u16(e), u16(eAcute)}, {0, e, eAcute, accent}, {1, 3}},
        // Both asked for, ahead of é: nothing added.
        {{0, u16(accent), u16(e), u16(eAcute)}, {0, accent, e, eAcute}, {2, 1}},
    };
    for (const Case& c : cases) {
        const std::optional<TrueTypeSubset> subset = SubsetTrueType(ReaderOf(*font), c.Asked);
        ASSERT_TRUE(subset);
        EXPECT_EQ(std::vector<std::uint32_t>(subset->Glyphs.begin(), subset->Glyphs.end()), c.Glyphs);
        const Tables out = ParseSfnt(subset->Bytes).Data;
        // The place of é in the expected list is its glyph number in the subset. For the request
        // {0, e, é} that is 2, and its parts must read {1, 3}: e where it was asked for, the
        // accent appended.
        const std::size_t at = std::find(c.Glyphs.begin(), c.Glyphs.end(), eAcute) - c.Glyphs.begin();
        std::vector<std::uint32_t> refs;
        for (const auto& [offset, glyph] : Components(GlyphData(out, std::uint32_t(at))))
            refs.push_back(glyph);
        EXPECT_EQ(refs, c.Refs);
        ASSERT_NO_FATAL_FAILURE(ExpectSoundSubset(*font, c.Asked, *subset));
    }
}

TEST(TtfSubset, NestedCompositesBringEveryLevel) {
    NEED_FONT(font, DejaVuSans);
    // Find a composite with a composite part, and everything below it by a
    // plain recursive walk.
    std::function<void(std::uint32_t, std::set<std::uint32_t>&)> below = [&](std::uint32_t g,
                                                                             std::set<std::uint32_t>& found) {
        // Only a part seen for the first time is followed further, so parts shared between
        // composites are walked once and the recursion ends.
        for (const auto& [offset, part] : Components(GlyphData(*font, g)))
            if (found.insert(part).second)
                below(part, found);
    };
    std::optional<std::uint32_t> nested;
    for (std::uint32_t g = 0; g < NumGlyphs(*font) && !nested; ++g)
        for (const auto& [offset, part] : Components(GlyphData(*font, g)))
            if (IsComposite(GlyphData(*font, part)))
                nested = g;
    ASSERT_TRUE(nested);
    std::set<std::uint32_t> needed;
    below(*nested, needed);
    // The two glyphs asked for come first in the subset, so they are taken out of the set that the
    // added ones must match.
    needed.erase(*nested);
    needed.erase(0);

    const std::vector<std::uint16_t> asked = {0, std::uint16_t(*nested)};
    const std::optional<TrueTypeSubset> subset = SubsetTrueType(ReaderOf(*font), asked);
    ASSERT_TRUE(subset);
    // Compared as sets: this test demands every level but not a particular order.
    EXPECT_EQ(std::set<std::uint32_t>(subset->Glyphs.begin() + 2, subset->Glyphs.end()), needed);
    EXPECT_GE(needed.size(), 3u) << "a composite part has parts of its own";
    ASSERT_NO_FATAL_FAILURE(ExpectSoundSubset(*font, asked, *subset));
}

TEST(TtfSubset, MetricsSharedAtTheEndBecomeFullOnes) {
    TinyFont f = FourGlyphs();
    f.FullMetrics = 2; // glyphs 2 and 3: lsb only, advance of glyph 1 (600)
    // Both loca forms must lead to the same subset, since the subset's own loca is always long.
    for (bool longLoca : {true, false}) {
        f.LongLoca = longLoca;
        const Tables t = f.Build();
        const std::optional<TrueTypeSubset> subset = SubsetTrueType(ReaderOf(t), {0, 3, 2});
        ASSERT_TRUE(subset);
        // 2 is a composite of 1, which comes last.
        EXPECT_EQ(subset->Glyphs, (std::vector<std::uint16_t>{0, 3, 2, 1}));
        // Glyph 1 has its own 600; glyphs 3 and 2 get the same 600 by sharing its record.
        EXPECT_EQ(subset->Advances, (std::vector<std::uint16_t>{500, 600, 600, 600}));
        const std::string hmtx = ParseSfnt(subset->Bytes).Data.at(Tag("hmtx"));
        // (500, 10), (600, lsb 0 of glyph 3), (600, 30), (600, 20)
        EXPECT_EQ(hmtx, std::string("\x01\xF4\x00\x0A\x02\x58\x00\x00\x02\x58\x00\x1E\x02\x58\x00\x14", 16));
        ASSERT_NO_FATAL_FAILURE(ExpectSoundSubset(t, {0, 3, 2}, *subset));
        // 19-byte outlines take 20, the 26-byte composite (10 + 8 + 8) takes 28, the empty one nothing.
        const std::string loca = ParseSfnt(subset->Bytes).Data.at(Tag("loca"));
        std::vector<std::uint32_t> offsets;
        for (std::size_t i = 0; i < loca.size(); i += 4)
            offsets.push_back(Be32(loca, i));
        // Glyph 0 takes 0 to 20, the empty glyph 3 stays at 20, the composite runs to 48 and its
        // part to 68. The repeated 20 is how loca expresses an empty glyph.
        EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 20, 20, 48, 68}));
    }
}

TEST(TtfSubset, RefusesWhatItCannotUse) {
    // Returns a maker instead of a font: each call builds the tables anew and then applies the
    // change, so no case sees the damage of another.
    const auto damage = [](std::function<void(Tables&)> change, TinyFont f = FourGlyphs()) {
        return [change, f] {
            Tables t = f.Build();
            change(t);
            return t;
        };
    };
    // A font of the given glyphs with one and the same metric each, for cases where only the
    // references between glyphs matter.
    const auto glyphs = [](std::vector<std::string> data) {
        TinyFont f;
        f.Glyphs = std::move(data);
        f.Metrics.assign(f.Glyphs.size(), {500, 0});
        return f;
    };
    // Overwrites one 32-bit entry, so it fits only fonts built with LongLoca, which is the
    // default.
    const auto loca = [](Tables& t, std::size_t entry, std::uint32_t value) {
        std::string& l = t.at(Tag("loca"));
        l.replace(4 * entry, 4, std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)});
    };
    // Glyph 0 is an outline and each later glyph a composite of the one before it, so glyph 40
    // lies 40 levels above the outline.
    std::vector<std::string> chain = {SimpleGlyph(100)};
    for (std::uint32_t g = 1; g <= 40; ++g)
        chain.push_back(CompositeGlyph({{g - 1}}));

    // The default request includes glyph 2, the composite, so damage to its parts is actually
    // reached.
    struct Case {
        const char* What;
        std::function<Tables()> Make;
        std::vector<std::uint16_t> Asked = {0, 1, 2};
    };
    // The undamaged loca holds 0, 20, 40, 68, 68. Setting entry 3 to 32 ends glyph 2 before its
    // start at 40; entry 2 at 26 leaves glyph 1 only 6 of its 10 header bytes; entry 3 at 64 cuts
    // the composite to 24 bytes, just before the second part's scale. Entry 4 at 108 runs glyph 3
    // past the 68 bytes of glyf, which is why that case asks for glyph 3.
    const Case cases[] = {
        {"no glyf (CFF outlines instead)", damage([](Tables& t) { t.erase(Tag("glyf")); })},
        {"no loca", damage([](Tables& t) { t.erase(Tag("loca")); })},
        {"no head", damage([](Tables& t) { t.erase(Tag("head")); })},
        {"head cut short", damage([](Tables& t) { t.at(Tag("head")).resize(50); })},
        {"head without its magic number", damage([](Tables& t) { t.at(Tag("head"))[12] = 0; })},
        {"loca format 2", damage([](Tables& t) { Put16(t.at(Tag("head")), 50, 2); })},
        {"no hhea", damage([](Tables& t) { t.erase(Tag("hhea")); })},
        {"no full metric at all", damage([](Tables& t) { Put16(t.at(Tag("hhea")), 34, 0); })},
        {"hmtx short of its last entry", damage([](Tables& t) { t.at(Tag("hmtx")).resize(14); })},
        {"no maxp", damage([](Tables& t) { t.erase(Tag("maxp")); })},
        {"loca short of numGlyphs + 1 entries", damage([](Tables& t) { t.at(Tag("loca")).resize(16); })},
        {"loca past the end of glyf", damage([=](Tables& t) { loca(t, 4, 68 + 40); }), {0, 3}},
        {"loca going backwards", damage([=](Tables& t) { loca(t, 3, 32); })},
        {"an outline shorter than its header", damage([=](Tables& t) { loca(t, 2, 26); })},
        {"a part beyond the glyph count", damage([](Tables& t) { Put16(t.at(Tag("glyf")), 40 + 12, 9); })},
        {"a composite that is its own part", damage([](Tables& t) { Put16(t.at(Tag("glyf")), 40 + 12, 2); })},
        {"two composites made of each other",
         damage([](Tables&) {}, glyphs({SimpleGlyph(1), CompositeGlyph({{2}}), CompositeGlyph({{1}})}))},
        {"a loop below the glyph asked for",
         damage([](Tables&) {},
                glyphs({SimpleGlyph(1), CompositeGlyph({{2}}), CompositeGlyph({{3}}), CompositeGlyph({{2}})})),
         {0, 1}},
        {"more parts promised than present",
         damage([=](Tables& t) { Put16(t.at(Tag("glyf")), 40 + 18, 0x0002 | 0x0008 | 0x0020); })},
        {"a scale cut off", damage([=](Tables& t) { loca(t, 3, 64); })},
        {"nesting deeper than any real font", damage([](Tables&) {}, glyphs(chain)), {0, 40}},
        {"a glyph beyond the glyph count", damage([](Tables&) {}), {0, 4}},
        {"not starting with .notdef", damage([](Tables&) {}), {1, 0}},
        {"a glyph asked for twice", damage([](Tables&) {}), {0, 1, 1}},
        {"nothing asked for", damage([](Tables&) {}), {}},
    };
    // Glyph 2, the composite, starts at 40 (two 19-byte outlines padded to 20):
    // its first part's index at 40 + 12, the second part's flags at 40 + 18
    // (10 + 2 + 2 + two word arguments), its scale at 40 + 24; its 26 bytes
    // padded end at 68, where the empty glyph 3 starts and ends.
    ASSERT_EQ(FourGlyphs().Build().at(Tag("glyf")).size(), 68u);
    // The map is kept in a variable because ReaderOf only refers to it.
    for (const Case& c : cases) {
        const Tables t = c.Make();
        EXPECT_FALSE(SubsetTrueType(ReaderOf(t), c.Asked)) << c.What;
    }
    // The same fonts, undamaged, are fine: the refusals above come from the damage.
    EXPECT_TRUE(SubsetTrueType(ReaderOf(FourGlyphs().Build()), {0, 1, 2}));
    // Four levels of the 40-deep chain: each level brings the next one down.
    const std::optional<TrueTypeSubset> honest = SubsetTrueType(ReaderOf(glyphs(chain).Build()), {0, 4});
    ASSERT_TRUE(honest);
    // Glyph 1 is made of glyph 0, which is already in the request, so the chain adds 3, 2 and 1
    // and stops.
    EXPECT_EQ(honest->Glyphs, (std::vector<std::uint16_t>{0, 4, 3, 2, 1}));
}

// Random damage to each table of a small font cut from a real one: whatever
// comes back is either nothing or a sound font of what it was given.
TEST(TtfSubset, HostileBytesNeverCrash) {
    NEED_FONT(font, DejaVuSans);
    std::vector<std::uint16_t> asked = GlyphsOfText(*font, u"\u00C5\u01FA\u1EA4q");
    const std::optional<TrueTypeSubset> small = SubsetTrueType(ReaderOf(*font), asked);
    ASSERT_TRUE(small);
    // Starts from the subset's tables and adds the font's full cmap and name: a subset carries no
    // cmap, and FirstCodePoints would have nothing to read without one.
    Tables base = ParseSfnt(small->Bytes).Data;
    base[Tag("cmap")] = font->at(Tag("cmap"));
    base[Tag("name")] = font->at(Tag("name"));
    std::vector<std::uint16_t> all(small->Glyphs.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = std::uint16_t(i);

    // A fixed seed, with draws reduced by % instead of a library distribution, repeats the same
    // damage on every run, so a failing trial can be found again by its table and number.
    std::mt19937 random(20240611);
    int made = 0, refused = 0;
    for (const auto& [tag, original] : base) {
        for (int trial = 0; trial < 300; ++trial) {
            Tables t = base;
            std::string& data = t[tag];
            switch (trial % 4) {
            case 0: // cut short
                // The + 1 lets the result be anything from an empty table to the full, uncut one.
                data.resize(random() % (data.size() + 1));
                break;
            // One to seven writes; two may hit the same byte, or write the value that was there,
            // so a trial can leave the table almost or entirely intact.
            case 1: // a few bytes changed
                for (int k = 0; k < 1 + trial % 7 && !data.empty(); ++k)
                    data[random() % data.size()] = char(random());
                break;
            case 2: // noise of the same length
                for (char& b : data)
                    b = char(random());
                break;
            case 3: // a run of 0xFF, the worst of offsets and counts
                if (!data.empty()) {
                    const std::size_t at = random() % data.size();
                    // At most four bytes, fewer when the run starts near the end of the table.
                    std::fill(data.begin() + at, data.begin() + std::min(data.size(), at + 4), char(0xFF));
                }
                break;
            }
            (void)ReadTrueTypeFacts(ReaderOf(t));
            (void)FirstCodePoints(ReaderOf(t), {0, 1, 2, 3, 0xFFFF, 1});
            // Dividing by 4 first makes the request change once per round of the four kinds of
            // damage, so each kind meets both requests. With trial % 2 alone, a kind would always
            // get the same one.
            const std::vector<std::uint16_t> want = (trial / 4) % 2 ? all : std::vector<std::uint16_t>{0, 3};
            const std::optional<TrueTypeSubset> subset = SubsetTrueType(ReaderOf(t), want);
            if (!subset) {
                ++refused;
                continue;
            }
            // An accepted subset is compared with the damaged tables `t` and not with `base`,
            // since those are what the subsetter was given. An exception from the test's own
            // reader fails the trial too.
            ++made;
            SCOPED_TRACE(testing::Message() << "table " << std::hex << tag << std::dec << " trial " << trial);
            // Names and metrics headers may be nonsense now; the structure must not be.
            ASSERT_NO_FATAL_FAILURE(ExpectSoundSubset(t, want, *subset));
        }
    }
    // Both outcomes happen, or the damage missed what matters.
    EXPECT_GT(made, 0);
    EXPECT_GT(refused, 0);
}

// --- Facts and names --------------------------------------------------------

TEST(TtfSubset, FactsOfInstalledFonts) {
    struct Case {
        std::string Path;
        std::string PostScriptName; // as the font's own makers named it
    };
    const Case cases[] = {
        {LiberationSans, "LiberationSans"},
        {LiberationSerifItalic, "LiberationSerif-Italic"},
        {DejaVuSans, "DejaVuSans"},
    };
    int tried = 0;
    for (const Case& c : cases) {
        const Tables* font = Font(c.Path);
        if (font == nullptr)
            continue;
        ++tried;
        const std::optional<TrueTypeFacts> facts = ReadTrueTypeFacts(ReaderOf(*font));
        ASSERT_TRUE(facts) << c.Path;
        // The expected values are read straight from the header bytes: the box at 36 to 43 of
        // head, ascent and descent at 4 and 6 of hhea.
        const std::string& head = font->at(Tag("head"));
        const std::string& hhea = font->at(Tag("hhea"));
        EXPECT_EQ(facts->UnitsPerEm, 2048) << c.Path; // both families are drawn on a 2048 grid
        EXPECT_EQ(facts->XMin, Be16s(head, 36));
        EXPECT_EQ(facts->YMin, Be16s(head, 38));
        EXPECT_EQ(facts->XMax, Be16s(head, 40));
        EXPECT_EQ(facts->YMax, Be16s(head, 42));
        EXPECT_LT(facts->XMin, 0) << "every one of these reaches left of the origin";
        EXPECT_EQ(facts->Ascent, Be16s(hhea, 4));
        EXPECT_EQ(facts->Descent, Be16s(hhea, 6));
        EXPECT_LT(facts->Descent, 0);
        EXPECT_EQ(facts->PostScriptName, c.PostScriptName);
    }
    if (tried == 0)
        GTEST_SKIP() << "none of the fonts is installed";
}

struct NameEntry {
    std::uint32_t Platform, Encoding, Language, NameId;
    std::string Bytes; // as stored: UTF-16BE for platforms 0 and 3, Mac Roman for 1
};

// Writes each UTF-16 unit high byte first, as Windows and Unicode name records store their text.
std::string Utf16Be(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text)
        Add16(bytes, c);
    return bytes;
}

// Writes the records in the order given, without sorting, so a case can put a Mac record ahead of
// a Windows one and show that the choice does not rest on order.
std::string NameTable(const std::vector<NameEntry>& entries) {
    std::string table, storage;
    Add16(table, 0);
    Add16(table, entries.size());
    // Where the strings begin: with two records, 6 + 24 = 30.
    Add16(table, 6 + 12 * entries.size());
    for (const NameEntry& e : entries) {
        for (std::uint32_t v : {e.Platform, e.Encoding, e.Language, e.NameId})
            Add16(table, v);
        Add16(table, e.Bytes.size());
        // Must come before the append, while the size of the storage is still the start of this
        // string.
        Add16(table, storage.size());
        storage += e.Bytes;
    }
    return table + storage;
}

TEST(TtfSubset, PostScriptNameIsFitForAPdfName) {
    // With "Long" in front this makes 64 characters, one over the limit, so exactly the last one
    // must go: 4 + 59 = 63.
    std::string sixty;
    for (int i = 0; i < 6; ++i)
        sixty += "ABCDEFGHIJ";
    struct Case {
        const char* What;
        std::vector<NameEntry> Names;
        std::string Expected;
    };
    const Case cases[] = {
        {"spaces go", {{3, 1, 0x409, 6, Utf16Be(u"Foo Bar-Bold")}}, "FooBar-Bold"},
        {"so does all PDF syntax and non-ASCII",
         {{3, 1, 0x409, 6, Utf16Be(u"Caf\u00E9 (Pro)/#%<x>[y]{z}_1.5+")}},
         "CafProxyz_1.5+"},
        {"Mac Roman alone", {{1, 0, 0, 6, "Mac\x8EName"}}, "MacName"},
        {"Windows over Mac, whichever comes first",
         {{1, 0, 0, 6, "MacName"}, {3, 1, 0x409, 6, Utf16Be(u"WinName")}},
         "WinName"},
        {"US English over another language",
         {{3, 1, 0x40C, 6, Utf16Be(u"French")}, {3, 1, 0x409, 6, Utf16Be(u"English")}},
         "English"},
        {"the next record when the best one has nothing usable",
         {{3, 1, 0x409, 6, Utf16Be(u"\u00F1\u00F1")}, {1, 0, 0, 6, "Fallback"}},
         "Fallback"},
        {"an encoding we cannot read is passed over", {{3, 3, 0x409, 6, "\x82\xA0"}, {1, 0, 0, 6, "Mac"}}, "Mac"},
        {"only a family name", {{3, 1, 0x409, 1, Utf16Be(u"Family")}}, ""},
        {"63 characters at most",
         {{3, 1, 0x409, 6, Utf16Be(u"Long" + std::u16string(sixty.begin(), sixty.end()))}},
         "Long" + sixty.substr(0, 59)},
        {"nothing at all", {}, ""},
    };
    for (const Case& c : cases) {
        TinyFont f = FourGlyphs();
        // Build writes no name table of its own, so the one given here stays in place.
        f.Extra[Tag("name")] = NameTable(c.Names);
        const std::optional<TrueTypeFacts> facts = ReadTrueTypeFacts(ReaderOf(f.Build()));
        ASSERT_TRUE(facts) << c.What;
        EXPECT_EQ(facts->PostScriptName, c.Expected) << c.What;
    }
    // A record whose text lies past the table's end is ignored, not read.
    TinyFont f = FourGlyphs();
    std::string broken = NameTable({{3, 1, 0x409, 6, Utf16Be(u"Gone")}, {1, 0, 0, 6, "Kept"}});
    // The string offset of the first record: 6 header bytes, then byte 10 of the record. 0x7000
    // points far beyond this short table, so the name must come from the second record.
    Put16(broken, 6 + 10, 0x7000);
    f.Extra[Tag("name")] = broken;
    const std::optional<TrueTypeFacts> facts = ReadTrueTypeFacts(ReaderOf(f.Build()));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->PostScriptName, "Kept");
    // No name table: the facts are still there, only without a name.
    ASSERT_TRUE(ReadTrueTypeFacts(ReaderOf(FourGlyphs().Build())));
    EXPECT_EQ(ReadTrueTypeFacts(ReaderOf(FourGlyphs().Build()))->PostScriptName, "");
}

TEST(TtfSubset, FactsNeedASoundHeadAndHhea) {
    const Tables good = FourGlyphs().Build();
    const std::optional<TrueTypeFacts> facts = ReadTrueTypeFacts(ReaderOf(good));
    ASSERT_TRUE(facts);
    // As TinyFont writes them.
    EXPECT_EQ(
        std::tie(facts->UnitsPerEm, facts->XMin, facts->YMin, facts->XMax, facts->YMax, facts->Ascent, facts->Descent),
        std::make_tuple(1000, -50, -200, 1000, 900, 900, -200));
    // The two resizes cut a single byte off, 54 to 53 and 36 to 35, which puts the limit exactly
    // at the full header length.
    const std::function<void(Tables&)> damage[] = {
        [](Tables& t) { t.erase(Tag("head")); },
        [](Tables& t) { t.erase(Tag("hhea")); },
        [](Tables& t) { t.at(Tag("head")).resize(53); },
        [](Tables& t) { t.at(Tag("hhea")).resize(35); },
        [](Tables& t) { t.at(Tag("head"))[15] = 0; },       // magic number
        [](Tables& t) { Put16(t.at(Tag("head")), 18, 0); }, // unitsPerEm
    };
    for (const auto& change : damage) {
        Tables t = good;
        change(t);
        EXPECT_FALSE(ReadTrueTypeFacts(ReaderOf(t)));
    }
}

TEST(TtfSubset, SubsetNameTableFromMacNames) {
    struct Case {
        const char* What;
        std::vector<NameEntry> Names;
        std::u16string Family, Subfamily, Full, PostScript;
    };
    const Case cases[] = {
        // 0x8E is é in Mac Roman, 0xA5 the bullet (U+2022).
        {"Mac Roman names, turned into Windows ones",
         {{1, 0, 0, 1, "Caf\x8E"}, {1, 0, 0, 2, "Italic"}, {1, 0, 0, 4, "Caf\x8E\xA5It"}, {1, 0, 0, 6, "Cafe-It"}},
         u"Caf\u00E9",
         u"Italic",
         u"Caf\u00E9\u2022It",
         u"Cafe-It"},
        {"the Windows ones kept as they are",
         {{3, 1, 0x409, 1, Utf16Be(u"F\u00FCr")},
          {3, 1, 0x409, 2, Utf16Be(u"Bold")},
          {3, 1, 0x409, 4, Utf16Be(u"F\u00FCr Bold")},
          {3, 1, 0x409, 6, Utf16Be(u"Fr-Bold")}},
         u"F\u00FCr",
         u"Bold",
         u"F\u00FCr Bold",
         u"Fr-Bold"},
    };
    for (const Case& c : cases) {
        TinyFont f = FourGlyphs();
        f.Extra[Tag("name")] = NameTable(c.Names);
        // The request leaves out the composite; only the name table matters here.
        const std::optional<TrueTypeSubset> subset = SubsetTrueType(ReaderOf(f.Build()), {0, 1});
        ASSERT_TRUE(subset) << c.What;
        const Tables out = ParseSfnt(subset->Bytes).Data;
        EXPECT_EQ(NameOf(out, 3, 1, 0x409, 1), c.Family) << c.What;
        EXPECT_EQ(NameOf(out, 3, 1, 0x409, 2), c.Subfamily) << c.What;
        EXPECT_EQ(NameOf(out, 3, 1, 0x409, 4), c.Full) << c.What;
        EXPECT_EQ(NameOf(out, 3, 1, 0x409, 6), c.PostScript) << c.What;
        // The record count is at byte 2 of the name table.
        EXPECT_EQ(Be16(out.at(Tag("name")), 2), 4u) << "only those four";
    }
    // With no names at all, the four are still there, and none is empty.
    const std::optional<TrueTypeSubset> bare = SubsetTrueType(ReaderOf(FourGlyphs().Build()), {0});
    ASSERT_TRUE(bare);
    const Tables out = ParseSfnt(bare->Bytes).Data;
    for (std::uint32_t id : {1, 2, 4, 6}) {
        const auto text = NameOf(out, 3, 1, 0x409, id);
        ASSERT_TRUE(text) << id;
        EXPECT_FALSE(text->empty()) << id;
    }
}

// --- First code points ------------------------------------------------------

TEST(TtfSubset, FirstCodePointsOfInstalledFonts) {
    for (const std::string& path : {LiberationSans, LiberationSerifItalic, DejaVuSans}) {
        const Tables* font = Font(path);
        if (font == nullptr)
            continue;
        SCOPED_TRACE(path);
        // Every glyph, backwards, so that the answer's order is the question's.
        std::vector<std::uint16_t> all;
        // Testing before decrementing lets the unsigned counter run down through 0 and stop
        // without wrapping.
        for (std::uint32_t g = NumGlyphs(*font); g-- > 0;)
            all.push_back(std::uint16_t(g));
        const std::vector<char16_t> lowest = LowestCodesByLookup(*font);
        // The lookup result is indexed by glyph and the request runs backwards, so the expected
        // answers are reversed to match.
        std::vector<char16_t> expected(lowest.rbegin(), lowest.rend());
        EXPECT_EQ(FirstCodePoints(ReaderOf(*font), all), expected);

        const std::uint32_t a = GlyphOfCode(*font, 'A');
        const std::uint32_t space = GlyphOfCode(*font, ' ');
        EXPECT_EQ(FirstCodePoints(ReaderOf(*font), {std::uint16_t(a), 0, std::uint16_t(space)}),
                  (std::vector<char16_t>{u'A', 0, u' '}));
        // Glyph 1 of these fonts, the null glyph, is reached from no code point.
        ASSERT_EQ(lowest.at(1), 0);
        EXPECT_EQ(FirstCodePoints(ReaderOf(*font), {1}), std::vector<char16_t>{0});

        // The same answers from the format 12 subtable alone, where there is one.
        Tables only12 = *font;
        std::string& cmap = only12.at(Tag("cmap"));
        for (std::uint32_t i = 0; i < Be16(cmap, 2); ++i) {
            if (Be16(cmap, 4 + 8 * i) == 3 && Be16(cmap, 6 + 8 * i) == 10) {
                // Copies the 8-byte record of the (3,10) subtable over the first one; with the
                // count set to 1, the others are no longer listed. No subtable moves, so the
                // copied offset still holds. The loop must stop after this, because the count it
                // runs on has changed.
                cmap.replace(4, 8, cmap, 4 + 8 * i, 8);
                Put16(cmap, 2, 1);
                EXPECT_EQ(Be16(cmap, Be32(cmap, 8)), 12u);
                EXPECT_EQ(FirstCodePoints(ReaderOf(only12), all), expected);
                break;
            }
        }
    }
    // In this face the fi and fl ligatures are reached from the private use
    // area (U+F001, U+F002) as well as from U+FB01, U+FB02; the lowest wins.
    NEED_FONT(serif, LiberationSerifItalic);
    const std::uint32_t fi = GlyphOfCode(*serif, 0xFB01);
    // Guards the premise that both code points lead to one glyph; without it the check below would
    // prove nothing about choosing the lowest.
    ASSERT_EQ(GlyphOfCode(*serif, 0xF001), fi);
    EXPECT_EQ(FirstCodePoints(ReaderOf(*serif), {std::uint16_t(fi)}), std::vector<char16_t>{0xF001});
}

struct Segment {
    std::uint32_t Start, End;
    int Delta;
    // When given, one entry for each code from Start to End, in order; Delta is then added to the
    // entries that are not zero.
    std::vector<std::uint32_t> Glyphs = {}; // empty: glyph = code + delta
};

// A format 4 subtable of `segments` plus the closing 0xFFFF one.
std::string Format4(std::vector<Segment> segments) {
    // The format requires a last segment that ends at 0xFFFF. With delta 1 the code wraps to glyph
    // 0, so it maps to nothing.
    segments.push_back({0xFFFF, 0xFFFF, 1});
    const std::size_t n = segments.size();
    std::string t, array;
    Add16(t, 4);
    Add16(t, 0); // length, filled in below
    Add16(t, 0);
    Add16(t, 2 * n);
    Add16(t, 0); // search fields: nothing here reads them
    Add16(t, 0);
    Add16(t, 0);
    for (const Segment& s : segments)
        Add16(t, s.End);
    // The spare word that the format places between the end codes and the start codes.
    Add16(t, 0);
    for (const Segment& s : segments)
        Add16(t, s.Start);
    for (const Segment& s : segments)
        Add16(t, std::uint32_t(s.Delta) & 0xFFFF);
    // Of n = 2 segments, the first one's offset is 2 * 2 = 4 plus the array bytes so far: past its
    // own word and the next one, to where the glyph array begins.
    for (std::size_t i = 0; i < n; ++i) {
        // From this entry to the segment's place in the glyph array.
        Add16(t, segments[i].Glyphs.empty() ? 0 : 2 * (n - i) + array.size());
        for (std::uint32_t g : segments[i].Glyphs)
            Add16(array, g);
    }
    // The offsets above assume that the glyph array follows them directly, so nothing may be put
    // in between.
    t += array;
    Put16(t, 2, t.size());
    return t;
}

// Each group is a first code, a last code and the glyph of the first code. Groups are written as
// given, even out of order, which one of the cases relies on. The header takes 16 bytes and each
// group 12.
std::string Format12(const std::vector<std::array<std::uint32_t, 3>>& groups) {
    std::string t;
    Add16(t, 12);
    Add16(t, 0);
    Add32(t, 16 + 12 * groups.size());
    Add32(t, 0);
    Add32(t, groups.size());
    for (const auto& g : groups)
        for (std::uint32_t v : g)
            Add32(t, v);
    return t;
}

// A dense run: code first + i shows glyphs[i]. The header takes 10 bytes.
std::string Format6(std::uint32_t first, const std::vector<std::uint32_t>& glyphs) {
    std::string t;
    Add16(t, 6);
    Add16(t, 10 + 2 * glyphs.size());
    Add16(t, 0);
    Add16(t, first);
    Add16(t, glyphs.size());
    for (std::uint32_t g : glyphs)
        Add16(t, g);
    return t;
}

struct Subtable {
    std::uint32_t Platform, Encoding;
    std::string Data;
};

std::string Cmap(const std::vector<Subtable>& subtables) {
    std::string t, data;
    Add16(t, 0);
    Add16(t, subtables.size());
    for (const Subtable& s : subtables) {
        Add16(t, s.Platform);
        Add16(t, s.Encoding);
        // Offsets count from the start of cmap. With two subtables the first begins at 4 + 16 =
        // 20, and the second after the first one's data.
        Add32(t, 4 + 8 * subtables.size() + data.size());
        data += s.Data;
    }
    return t + data;
}

TEST(TtfSubset, FirstCodePointsReadEachCmapForm) {
    const std::string azFour = Format4({{'A', 'Z', 1 - 'A'}}); // A..Z -> 1..26
    std::string damagedFour = azFour;
    // Byte 6 holds twice the segment count, so the subtable now claims 32767 segments.
    Put16(damagedFour, 6, 0xFFFE); // segment arrays far past the end
    struct Case {
        const char* What;
        std::string Cmap;
        std::vector<std::uint16_t> Glyphs;
        std::vector<char16_t> Expected;
    };
    // Expected answers Glyphs position by position, with 0 for a glyph that no code point reaches.
    // In the format 6 case, 0x30, 0x31 and 0x32 show glyphs 4, 5 and 4, so glyph 4 answers 0x30.
    // In the last case the table claims nine subtables but has one, which must still be found.
    const Case cases[] = {
        {"a run by delta", Cmap({{3, 1, azFour}}), {0, 1, 26, 27}, {0, u'A', u'Z', 0}},
        {"the same glyph asked for twice, out of order", Cmap({{3, 1, azFour}}), {26, 1, 26}, {u'Z', u'A', u'Z'}},
        // 0x10 + 0xFFEA = 0xFFFA; 0x15 -> 0xFFFF; 0x16 -> 0 (wraps); 0x17 -> 1; 0x20 -> 10.
        {"a run by delta that wraps past 0xFFFF",
         Cmap({{3, 1, Format4({{0x10, 0x20, 0xFFEA}})}}),
         {0xFFFA, 0xFFFF, 1, 10, 11},
         {0x10, 0x15, 0x17, 0x20, 0}},
        // a -> 7 + 2, b -> nothing (a zero entry takes no delta), c -> 9 + 2.
        {"a glyph array", Cmap({{3, 1, Format4({{'a', 'c', 2, {7, 0, 9}}})}}), {9, 2, 11, 7}, {u'a', 0, u'c', 0}},
        {"two codes to one glyph",
         Cmap({{3, 1, Format4({{'A', 'A', 5 - 'A'}, {0x100, 0x100, 5 - 0x100}})}}),
         {5},
         {u'A'}},
        // A..P take 1..16; the second segment owns only Q..` after them, so
        // 0x45 shows glyph 5 not 100, and 0x51 gives 100 + (0x51 - 0x45) = 112.
        {"overlapping segments, read the way a lookup reads them",
         Cmap({{3, 1, Format4({{'A', 'P', 1 - 'A'}, {0x45, 0x60, 100 - 0x45}})}}),
         {5, 100, 112},
         {0x45, 0, 0x51}},
        {"(0,3) format 4", Cmap({{0, 3, azFour}}), {1}, {u'A'}},
        {"format 12 groups out of order",
         Cmap({{3, 10, Format12({{0x300, 0x300, 5}, {0x200, 0x200, 5}})}}),
         {5},
         {0x200}},
        // 20 <- 0xD7FF; 21 <- 0xD800, a surrogate: none; 20 + 0x801 = 2069 <- 0xE000.
        {"format 12 across the surrogates",
         Cmap({{3, 10, Format12({{0xD7FF, 0xE000, 20}})}}),
         {20, 21, 2069},
         {0xD7FF, 0, 0xE000}},
        // 3000 <- 0xFFF0; 3015 <- 0xFFFF, none; 3016 <- 0x10000, beyond the BMP.
        {"format 12 leaving the BMP",
         Cmap({{0, 4, Format12({{0xFFF0, 0x10010, 3000}, {0x1F600, 0x1F64F, 4000}})}}),
         {3000, 3015, 3016, 4000},
         {0xFFF0, 0, 0, 0}},
        {"format 4 before format 12, whichever comes first",
         Cmap({{3, 10, Format12({{'A', 'A', 30}})}, {3, 1, azFour}}),
         {1, 30},
         {u'A', 0}},
        {"a damaged format 4 gives way to format 12",
         Cmap({{3, 1, damagedFour}, {3, 10, Format12({{'A', 'A', 2}})}}),
         {1, 2},
         {0, u'A'}},
        {"format 6", Cmap({{3, 1, Format6(0x30, {4, 5, 4})}}), {4, 5}, {0x30, 0x31}},
        {"symbol and Mac Roman subtables are not Unicode",
         Cmap({{3, 0, azFour}, {1, 0, Format6(0x41, {1})}}),
         {1},
         {0}},
        {"no cmap", "", {1, 2}, {0, 0}},
        {"more subtables promised than present", Cmap({{3, 1, azFour}}).replace(2, 2, "\x00\x09", 2), {1}, {u'A'}},
    };
    for (const Case& c : cases) {
        // No other table is supplied, so the answers must come from cmap alone. The "no cmap" case
        // passes an empty table under the tag, which reads the same as a missing one.
        const Tables t = {{Tag("cmap"), c.Cmap}};
        EXPECT_EQ(FirstCodePoints(ReaderOf(t), c.Glyphs), c.Expected) << c.What;
    }
}

// The embedding bits of OS/2 (fsType, at byte 8): 0x2 restricted, 0x4
// preview and print, 0x8 editable, 0x100 no subsetting, 0x200 bitmaps only.
TEST(TtfSubset, OnlyALicenceThatAllowsItLetsOutlinesBeSubset) {
    // The two middle rules meet in 0x0006 and 0x0104: a preview-and-print bit outweighs the
    // restricted bit, but it does not outweigh the no-subsetting bit.
    const struct {
        std::uint32_t Type;
        bool Allowed;
        const char* Why;
    } cases[] = {
        {0x0000, true, "installable"},
        {0x0002, false, "restricted"},
        {0x0004, true, "preview and print"},
        {0x0008, true, "editable"},
        {0x0006, true, "restricted, with preview and print granted besides (an old font)"},
        {0x0104, false, "no subsetting"},
        {0x0200, false, "bitmaps only"},
    };
    for (const auto& c : cases) {
        Tables font;
        std::string os2(96, '\0');
        Put16(os2, 8, c.Type);
        font[Tag("OS/2")] = os2;
        EXPECT_EQ(MaySubsetOutlines(ReaderOf(font)), c.Allowed) << c.Why;
    }
    // A font that states no embedding terms counts as allowed.
    EXPECT_TRUE(MaySubsetOutlines(ReaderOf(Tables{}))) << "no OS/2 table";
    NEED_FONT(sans, LiberationSans);
    EXPECT_TRUE(MaySubsetOutlines(ReaderOf(*sans)));
}

} // namespace
} // namespace porchlit
