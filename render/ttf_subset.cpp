#include "render/ttf_subset.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace porchlit {
namespace {

constexpr std::uint32_t TagCmap = SfntTag("cmap");
constexpr std::uint32_t TagGlyf = SfntTag("glyf");
constexpr std::uint32_t TagHead = SfntTag("head");
constexpr std::uint32_t TagHhea = SfntTag("hhea");
constexpr std::uint32_t TagHmtx = SfntTag("hmtx");
constexpr std::uint32_t TagLoca = SfntTag("loca");
constexpr std::uint32_t TagMaxp = SfntTag("maxp");
constexpr std::uint32_t TagName = SfntTag("name");
constexpr std::uint32_t TagOs2 = SfntTag("OS/2");

// Every read goes through Fits first: the bytes come from whatever font file
// the user has installed, and a damaged one must not take the export down.
bool Fits(std::string_view s, std::size_t at, std::size_t count) {
    return at <= s.size() && count <= s.size() - at;
}

std::uint16_t U16(std::string_view s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) << 8 | static_cast<unsigned char>(s[at + 1]));
}

std::int16_t S16(std::string_view s, std::size_t at) {
    return static_cast<std::int16_t>(U16(s, at));
}

std::uint32_t U32(std::string_view s, std::size_t at) {
    return std::uint32_t(U16(s, at)) << 16 | U16(s, at + 2);
}

void PutU16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
    PutU16(s, at, static_cast<std::uint16_t>(v >> 16));
    PutU16(s, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

void AddU16(std::string& s, std::size_t v) {
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}

void AddU32(std::string& s, std::size_t v) {
    AddU16(s, (v >> 16) & 0xFFFF);
    AddU16(s, v & 0xFFFF);
}

std::size_t Padded4(std::size_t size) {
    return (size + 3) & ~std::size_t(3);
}

// --- head, hhea, maxp -------------------------------------------------------

constexpr std::size_t HeadSize = 54;
constexpr std::size_t HeadCheckSumAdjustment = 8;
constexpr std::size_t HeadMagicNumber = 12;
constexpr std::size_t HeadUnitsPerEm = 18;
constexpr std::size_t HeadXMin = 36;
constexpr std::size_t HeadIndexToLocFormat = 50;

constexpr std::uint32_t HeadMagic = 0x5F0F3CF5;

constexpr std::size_t HheaSize = 36;
constexpr std::size_t HheaAscender = 4;
constexpr std::size_t HheaNumberOfHMetrics = 34;

constexpr std::size_t MaxpSize = 6; // version 0.5 stops after numGlyphs
constexpr std::size_t MaxpNumGlyphs = 4;

// The magic number is the cheapest sign that the table is a head at all and
// not some other table's bytes behind a broken directory.
bool HeadIsSound(std::string_view head) {
    return head.size() >= HeadSize && U32(head, HeadMagicNumber) == HeadMagic && U16(head, HeadUnitsPerEm) != 0;
}

// --- name -------------------------------------------------------------------

constexpr std::uint16_t NameFamily = 1;
constexpr std::uint16_t NameSubfamily = 2;
constexpr std::uint16_t NameFull = 4;
constexpr std::uint16_t NamePostScript = 6;

// Leaves room for a subset tag in front and stays far below what PDF readers
// accept as a name.
constexpr std::size_t MaxPostScriptName = 63;
// Keeps the four strings of the written name table within its 16-bit offsets.
constexpr std::size_t MaxNameUnits = 4096;

// Mac Roman 0x80-0xFF. Old Mac-only fonts carry their names in nothing else.
constexpr std::array<char16_t, 128> MacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

struct NameRecord {
    std::uint16_t Platform = 0;
    std::uint16_t Encoding = 0;
    std::uint16_t Language = 0;
    std::uint16_t NameId = 0;
    std::string_view Text;
};

// Records whose text lies outside the table are dropped rather than failing
// the whole font: the names are a nicety, the outlines are what matters.
std::vector<NameRecord> ReadNameRecords(std::string_view name) {
    std::vector<NameRecord> records;
    if (!Fits(name, 0, 6))
        return records;
    const std::size_t count = U16(name, 2);
    const std::size_t storage = U16(name, 4);
    for (std::size_t i = 0; i < count && Fits(name, 6 + 12 * i, 12); ++i) {
        const std::size_t at = 6 + 12 * i;
        const std::size_t length = U16(name, at + 8);
        const std::size_t offset = storage + U16(name, at + 10);
        if (!Fits(name, offset, length))
            continue;
        records.push_back(
            {U16(name, at), U16(name, at + 2), U16(name, at + 4), U16(name, at + 6), name.substr(offset, length)});
    }
    return records;
}

// Lower is better; negative for encodings we cannot decode. US English
// Windows names first, as every Windows-made font has them.
int NameRank(const NameRecord& r) {
    if (r.Platform == 3 && (r.Encoding == 1 || r.Encoding == 0 || r.Encoding == 10))
        return r.Language == 0x409 ? 0 : 1;
    if (r.Platform == 0)
        return 2;
    if (r.Platform == 1 && r.Encoding == 0)
        return r.Language == 0 ? 3 : 4;
    return -1;
}

std::u16string DecodeName(const NameRecord& r) {
    std::u16string text;
    if (r.Platform == 1) {
        for (char c : r.Text) {
            const auto b = static_cast<unsigned char>(c);
            text.push_back(b < 0x80 ? char16_t(b) : MacRomanHigh[b - 0x80]);
        }
    } else {
        for (std::size_t i = 0; i + 1 < r.Text.size(); i += 2)
            text.push_back(static_cast<char16_t>(U16(r.Text, i)));
    }
    return text;
}

// The non-empty texts of one name, best source first.
std::vector<std::u16string> NameTexts(const std::vector<NameRecord>& records, std::uint16_t nameId) {
    std::vector<std::pair<int, const NameRecord*>> ranked;
    for (const NameRecord& r : records) {
        const int rank = NameRank(r);
        if (r.NameId == nameId && rank >= 0)
            ranked.emplace_back(rank, &r);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::u16string> texts;
    for (const auto& [rank, record] : ranked) {
        std::u16string text = DecodeName(*record);
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

std::u16string FirstNameText(const std::vector<NameRecord>& records, std::uint16_t nameId) {
    std::vector<std::u16string> texts = NameTexts(records, nameId);
    return texts.empty() ? std::u16string() : std::move(texts.front());
}

// Characters outside this set would need #-escapes in a PDF name; without
// them the name goes into the PDF as it is.
std::string PdfSafeName(const std::u16string& text) {
    std::string safe;
    for (char16_t c : text) {
        if (safe.size() == MaxPostScriptName)
            break;
        const bool keep = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                          c == u'-' || c == u'_' || c == u'.' || c == u'+';
        if (keep)
            safe.push_back(static_cast<char>(c));
    }
    return safe;
}

std::string PostScriptNameOf(const std::vector<NameRecord>& records) {
    for (const std::u16string& text : NameTexts(records, NamePostScript)) {
        std::string safe = PdfSafeName(text);
        if (!safe.empty())
            return safe;
    }
    return {};
}

std::u16string Widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Only the names a reader may look for when it loads the embedded program,
// all as Windows Unicode: the rest of the original table (licence text,
// other languages) is often larger than the subset's outlines.
std::string BuildNameTable(const std::vector<NameRecord>& records) {
    std::string postScript = PostScriptNameOf(records);
    std::u16string family = FirstNameText(records, NameFamily);
    std::u16string subfamily = FirstNameText(records, NameSubfamily);
    std::u16string full = FirstNameText(records, NameFull);
    if (family.empty())
        family = Widen(postScript.empty() ? std::string("Untitled") : postScript);
    if (subfamily.empty())
        subfamily = u"Regular";
    if (full.empty())
        full = family + u" " + subfamily;
    if (postScript.empty())
        postScript = PdfSafeName(family);
    if (postScript.empty())
        postScript = "Untitled";

    const std::array<std::pair<std::uint16_t, std::u16string>, 4> names = {{
        {NameFamily, std::move(family)},
        {NameSubfamily, std::move(subfamily)},
        {NameFull, std::move(full)},
        {NamePostScript, Widen(postScript)},
    }};
    std::string table;
    std::string storage;
    AddU16(table, 0); // format
    AddU16(table, names.size());
    AddU16(table, 6 + 12 * names.size());
    for (const auto& [nameId, text] : names) {
        const std::size_t units = std::min(text.size(), MaxNameUnits);
        AddU16(table, 3);
        AddU16(table, 1);
        AddU16(table, 0x409);
        AddU16(table, nameId);
        AddU16(table, 2 * units);
        AddU16(table, storage.size());
        for (std::size_t i = 0; i < units; ++i)
            AddU16(storage, text[i]);
    }
    table += storage;
    return table;
}

// --- glyf -------------------------------------------------------------------

constexpr std::size_t GlyphHeaderSize = 10;
constexpr std::uint16_t ArgsAreWords = 0x0001;
constexpr std::uint16_t HaveScale = 0x0008;
constexpr std::uint16_t MoreComponents = 0x0020;
constexpr std::uint16_t WeHaveInstructions = 0x0100;
constexpr std::uint16_t HaveXAndYScale = 0x0040;
constexpr std::uint16_t HaveTwoByTwo = 0x0080;

// Real fonts nest accents on composed letters two or three deep; anything
// far beyond is a loop in disguise or a font built to exhaust the reader.
constexpr int MaxComponentDepth = 16;

std::size_t ComponentSize(std::uint16_t flags) {
    std::size_t size = 4 + ((flags & ArgsAreWords) ? 4 : 2);
    if (flags & HaveScale)
        size += 2;
    else if (flags & HaveXAndYScale)
        size += 4;
    else if (flags & HaveTwoByTwo)
        size += 8;
    return size;
}

// One glyph of the subset: where its data lies in the original glyf, and
// which of the component references (if it is composite) belong to it.
struct Piece {
    std::size_t Offset = 0;
    std::size_t Length = 0;
    std::size_t FirstComponent = 0;
    std::size_t ComponentCount = 0;
    // The glyph's hinting instructions, left out of the copy: the bytes
    // from Keep to Resume (relative to Offset). A simple glyph keeps its
    // instruction length field, set to 0; a composite loses the flag that
    // says instructions follow its last component (at LastFlags).
    std::size_t Keep = 0, Resume = 0, LastFlags = 0;
    bool Simple = false;
    std::size_t CopiedLength() const { return Length - (Resume - Keep) + (Simple ? 2 : 0); }
};

struct Component {
    std::size_t At = 0;         // of the glyph index, from the start of the glyph's data
    std::uint16_t NewGlyph = 0; // what the index becomes
};

constexpr int HeightUnknown = -1;
constexpr int HeightVisiting = -2;

// How many levels of components hang below new glyph `g`; nullopt when a
// reference leads back to a glyph still being followed, or the nesting goes
// past MaxComponentDepth. `depth` bounds the recursion itself.
std::optional<int> ComponentHeight(std::size_t g, int depth, const std::vector<Piece>& pieces,
                                   const std::vector<Component>& components, std::vector<int>& heights) {
    if (heights[g] == HeightVisiting)
        return std::nullopt;
    if (heights[g] == HeightUnknown) {
        if (depth > MaxComponentDepth)
            return std::nullopt;
        heights[g] = HeightVisiting;
        int height = 0;
        const Piece& piece = pieces[g];
        for (std::size_t k = 0; k < piece.ComponentCount; ++k) {
            const std::optional<int> below =
                ComponentHeight(components[piece.FirstComponent + k].NewGlyph, depth + 1, pieces, components, heights);
            if (!below)
                return std::nullopt;
            height = std::max(height, *below + 1);
        }
        heights[g] = height;
    }
    if (depth + heights[g] > MaxComponentDepth)
        return std::nullopt;
    return heights[g];
}

std::uint32_t CheckSum(std::string_view data) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 4 <= data.size(); i += 4)
        sum += U32(data, i);
    if (i < data.size()) {
        std::uint32_t last = 0;
        for (std::size_t k = 0; k < 4; ++k)
            last = last << 8 | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
        sum += last;
    }
    return sum;
}

std::string WriteSfnt(std::vector<std::pair<std::uint32_t, std::string>>& tables) {
    // Readers binary-search the directory, so it must be in tag order.
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t count = tables.size();
    std::size_t power = 1;
    std::size_t log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    std::size_t total = 12 + 16 * count;
    for (const auto& table : tables)
        total += Padded4(table.second.size());

    std::string out;
    out.reserve(total);
    AddU32(out, 0x00010000);
    AddU16(out, count);
    AddU16(out, 16 * power);
    AddU16(out, log2);
    AddU16(out, 16 * count - 16 * power);
    std::size_t offset = 12 + 16 * count;
    std::size_t headAt = 0;
    for (const auto& [tag, data] : tables) {
        if (tag == TagHead)
            headAt = offset;
        AddU32(out, tag);
        AddU32(out, CheckSum(data));
        AddU32(out, offset);
        AddU32(out, data.size());
        offset += Padded4(data.size());
    }
    for (const auto& table : tables) {
        out += table.second;
        out.resize(Padded4(out.size()), '\0');
    }
    // The head's own checksum above was taken with this field zero, as
    // readers expect; the whole file's sum is settled only now.
    if (headAt != 0)
        PutU32(out, headAt + HeadCheckSumAdjustment, 0xB1B0AFBAu - CheckSum(out));
    return out;
}

// --- cmap -------------------------------------------------------------------

constexpr std::uint32_t NoCode = 0x10000;

// The glyphs asked about, sorted so that a run of glyph ids in the cmap can
// be matched against them without visiting each code point of the run.
class WantedGlyphs {
public:
    explicit WantedGlyphs(const std::vector<std::uint16_t>& glyphs) : ids_(glyphs) {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
        // Unmapped codes fall to glyph 0, so "the code point of .notdef" means nothing.
        if (!ids_.empty() && ids_.front() == 0)
            ids_.erase(ids_.begin());
        lowest_.assign(ids_.size(), NoCode);
    }

    void Offer(std::uint32_t glyph, std::uint32_t code) {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), glyph);
        if (it != ids_.end() && *it == glyph)
            Keep(static_cast<std::size_t>(it - ids_.begin()), code);
    }

    // Codes firstCode, firstCode + 1, ... map to glyphs firstGlyph..lastGlyph.
    void OfferRun(std::uint32_t firstGlyph, std::uint32_t lastGlyph, std::uint32_t firstCode) {
        for (auto it = std::lower_bound(ids_.begin(), ids_.end(), firstGlyph); it != ids_.end() && *it <= lastGlyph;
             ++it)
            Keep(static_cast<std::size_t>(it - ids_.begin()), firstCode + (*it - firstGlyph));
    }

    void Forget() { std::fill(lowest_.begin(), lowest_.end(), NoCode); }

    std::uint32_t Lowest(std::uint16_t glyph) const {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), glyph);
        return it != ids_.end() && *it == glyph ? lowest_[static_cast<std::size_t>(it - ids_.begin())] : NoCode;
    }

private:
    // U+0000 would read as "none"; a surrogate alone is not text, and U+FFFF
    // only ends the segment list of format 4.
    static bool Usable(std::uint32_t code) { return code != 0 && code < 0xFFFF && (code < 0xD800 || code > 0xDFFF); }

    void Keep(std::size_t index, std::uint32_t code) {
        if (Usable(code) && code < lowest_[index])
            lowest_[index] = code;
    }

    std::vector<std::uint16_t> ids_;
    std::vector<std::uint32_t> lowest_;
};

// Each reader checks its header and arrays before offering anything, so a
// false return leaves `wanted` as it was.
bool ReadFormat4(std::string_view cmap, std::size_t at, WantedGlyphs& wanted) {
    if (!Fits(cmap, at, 14))
        return false;
    const std::size_t segX2 = U16(cmap, at + 6);
    if (segX2 == 0 || segX2 % 2 != 0)
        return false;
    const std::size_t ends = at + 14;
    const std::size_t starts = ends + segX2 + 2; // past reservedPad
    const std::size_t deltas = starts + segX2;
    const std::size_t rangeOffsets = deltas + segX2;
    if (!Fits(cmap, rangeOffsets, segX2))
        return false;
    // A lookup takes the first segment whose end is at or past the code, so
    // with ends ascending a segment owns only the codes after the previous
    // end; one whose end goes backwards is never reliably reached. Holding to
    // that also keeps the walk below to one pass over the code space.
    std::int64_t previousEnd = -1;
    for (std::size_t s = 0; s < segX2; s += 2) {
        const std::uint32_t end = U16(cmap, ends + s);
        const std::uint32_t start = U16(cmap, starts + s);
        const std::uint32_t delta = U16(cmap, deltas + s);
        const std::size_t rangeOffset = U16(cmap, rangeOffsets + s);
        if (std::int64_t(end) <= previousEnd)
            continue;
        const std::uint32_t from = std::max(start, static_cast<std::uint32_t>(previousEnd + 1));
        previousEnd = end;
        if (from > end)
            continue;
        if (rangeOffset == 0) {
            // glyph = code + delta (mod 65536): one run of glyph ids, split where it wraps.
            const std::uint32_t first = (from + delta) & 0xFFFF;
            const std::uint32_t last = first + (end - from);
            if (last <= 0xFFFF) {
                wanted.OfferRun(first, last, from);
            } else {
                wanted.OfferRun(first, 0xFFFF, from);
                wanted.OfferRun(0, last - 0x10000, from + (0x10000 - first));
            }
        } else {
            // The entries are part of the table: this costs what the table holds.
            const std::size_t array = rangeOffsets + s + rangeOffset;
            for (std::uint32_t code = from; code <= end; ++code) {
                const std::size_t entry = array + 2 * std::size_t(code - start);
                if (!Fits(cmap, entry, 2))
                    break;
                const std::uint32_t glyph = U16(cmap, entry);
                if (glyph != 0)
                    wanted.Offer((glyph + delta) & 0xFFFF, code);
            }
        }
    }
    return true;
}

bool ReadFormat12(std::string_view cmap, std::size_t at, WantedGlyphs& wanted) {
    if (!Fits(cmap, at, 16))
        return false;
    const std::size_t groups = U32(cmap, at + 12);
    if (groups > (cmap.size() - at - 16) / 12)
        return false;
    for (std::size_t i = 0; i < groups; ++i) {
        const std::size_t group = at + 16 + 12 * i;
        const std::uint32_t start = U32(cmap, group);
        const std::uint32_t end = std::min<std::uint32_t>(U32(cmap, group + 4), 0xFFFF);
        const std::uint32_t glyph = U32(cmap, group + 8);
        if (start > end || glyph > 0xFFFF)
            continue;
        const auto last =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(glyph) + (end - start), 0xFFFF));
        wanted.OfferRun(glyph, last, start);
    }
    return true;
}

bool ReadFormat6(std::string_view cmap, std::size_t at, WantedGlyphs& wanted) {
    if (!Fits(cmap, at, 10))
        return false;
    const std::uint32_t firstCode = U16(cmap, at + 6);
    const std::size_t count = U16(cmap, at + 8);
    if (!Fits(cmap, at + 10, 2 * count))
        return false;
    for (std::size_t k = 0; k < count && firstCode + k <= 0xFFFF; ++k)
        wanted.Offer(U16(cmap, at + 10 + 2 * k), static_cast<std::uint32_t>(firstCode + k));
    return true;
}

// Lower is better; negative for subtables that are not Unicode or not read.
int CmapRank(std::uint16_t platform, std::uint16_t encoding, std::uint16_t format) {
    const bool windowsBmp = platform == 3 && encoding == 1;
    const bool unicode = platform == 0;
    switch (format) {
    case 4:
        return windowsBmp ? 0 : unicode ? 1 : -1;
    case 12:
        return platform == 3 && encoding == 10 ? 2 : unicode ? 3 : -1;
    case 6:
        return windowsBmp ? 4 : unicode ? 5 : -1;
    default:
        return -1;
    }
}

} // namespace

std::optional<TrueTypeFacts> ReadTrueTypeFacts(const SfntTable& table) {
    const std::string head = table(TagHead);
    const std::string hhea = table(TagHhea);
    if (!HeadIsSound(head) || hhea.size() < HheaSize)
        return std::nullopt;
    TrueTypeFacts facts;
    facts.UnitsPerEm = U16(head, HeadUnitsPerEm);
    facts.XMin = S16(head, HeadXMin);
    facts.YMin = S16(head, HeadXMin + 2);
    facts.XMax = S16(head, HeadXMin + 4);
    facts.YMax = S16(head, HeadXMin + 6);
    facts.Ascent = S16(hhea, HheaAscender);
    facts.Descent = S16(hhea, HheaAscender + 2);
    facts.PostScriptName = PostScriptNameOf(ReadNameRecords(table(TagName)));
    if (const std::string os2 = table(TagOs2); os2.size() >= 64) {
        const std::uint16_t selection = U16(os2, 62);
        facts.Bold = selection & 0x20;
        facts.Italic = selection & 0x201; // italic or oblique
    } else {
        const std::uint16_t macStyle = U16(head, 44);
        facts.Bold = macStyle & 1;
        facts.Italic = macStyle & 2;
    }
    return facts;
}

std::optional<TrueTypeSubset> SubsetTrueType(const SfntTable& table, const std::vector<std::uint16_t>& glyphs) {
    if (glyphs.empty() || glyphs.front() != 0)
        return std::nullopt;
    // Each call hands over a copy of the table, so each is asked for once.
    const std::string glyf = table(TagGlyf);
    const std::string loca = table(TagLoca);
    if (glyf.empty() || loca.empty())
        return std::nullopt;
    std::string head = table(TagHead);
    std::string hhea = table(TagHhea);
    std::string maxp = table(TagMaxp);
    const std::string hmtx = table(TagHmtx);
    if (!HeadIsSound(head) || hhea.size() < HheaSize || maxp.size() < MaxpSize)
        return std::nullopt;

    const std::size_t numGlyphs = U16(maxp, MaxpNumGlyphs);
    const std::size_t metrics = std::min<std::size_t>(U16(hhea, HheaNumberOfHMetrics), numGlyphs);
    if (numGlyphs == 0 || metrics == 0 || hmtx.size() < 4 * metrics + 2 * (numGlyphs - metrics))
        return std::nullopt;
    const int locFormat = S16(head, HeadIndexToLocFormat);
    if (locFormat != 0 && locFormat != 1)
        return std::nullopt;
    const bool longLoca = locFormat == 1;
    if (loca.size() / (longLoca ? 4 : 2) < numGlyphs + 1)
        return std::nullopt;
    const auto location = [&](std::size_t g) -> std::size_t {
        return longLoca ? U32(loca, 4 * g) : 2 * std::size_t(U16(loca, 2 * g));
    };

    TrueTypeSubset subset;
    std::vector<std::uint16_t>& order = subset.Glyphs;
    constexpr std::uint16_t Unplaced = 0xFFFF; // new ids stay below numGlyphs <= 0xFFFF
    std::vector<std::uint16_t> newGlyph(numGlyphs, Unplaced);
    order.reserve(glyphs.size());
    for (std::uint16_t g : glyphs) {
        if (g >= numGlyphs || newGlyph[g] != Unplaced)
            return std::nullopt;
        newGlyph[g] = static_cast<std::uint16_t>(order.size());
        order.push_back(g);
    }

    std::vector<Piece> pieces;
    std::vector<Component> components;
    pieces.reserve(order.size());
    std::size_t glyfSize = 0;
    for (std::size_t i = 0; i < order.size(); ++i) { // grows as composites name new components
        const std::size_t start = location(order[i]);
        const std::size_t end = location(std::size_t(order[i]) + 1);
        if (start > end || end > glyf.size())
            return std::nullopt;
        Piece piece{start, end - start, components.size(), 0};
        if (piece.Length != 0 && piece.Length < GlyphHeaderSize)
            return std::nullopt;
        piece.Keep = piece.Resume = piece.Length;
        if (piece.Length != 0 && S16(glyf, start) >= 0) {
            // Header, end points, then the instructions' length and bytes.
            const std::size_t lengthAt = GlyphHeaderSize + 2 * std::size_t(S16(glyf, start));
            if (lengthAt + 2 > piece.Length || lengthAt + 2 + U16(glyf, start + lengthAt) > piece.Length)
                return std::nullopt;
            piece.Simple = true;
            piece.Keep = lengthAt;
            piece.Resume = lengthAt + 2 + U16(glyf, start + lengthAt);
        }
        if (piece.Length != 0 && S16(glyf, start) < 0) {
            std::size_t at = start + GlyphHeaderSize;
            for (;;) {
                if (end - at < 4)
                    return std::nullopt;
                const std::uint16_t flags = U16(glyf, at);
                const std::uint16_t original = U16(glyf, at + 2);
                if (original >= numGlyphs)
                    return std::nullopt;
                if (newGlyph[original] == Unplaced) {
                    newGlyph[original] = static_cast<std::uint16_t>(order.size());
                    order.push_back(original);
                }
                components.push_back({at + 2 - start, newGlyph[original]});
                const std::size_t size = ComponentSize(flags);
                if (end - at < size)
                    return std::nullopt;
                piece.LastFlags = at - start;
                at += size;
                if (!(flags & MoreComponents))
                    break;
            }
            piece.Keep = at - start;
            piece.ComponentCount = components.size() - piece.FirstComponent;
        }
        glyfSize += Padded4(piece.CopiedLength());
        pieces.push_back(piece);
    }
    // Glyphs may share data through loca, so the sum is not bounded by the
    // original glyf; long offsets are.
    if (glyfSize > 0xFFFFFFFFu)
        return std::nullopt;
    std::vector<int> heights(pieces.size(), HeightUnknown);
    for (std::size_t g = 0; g < pieces.size(); ++g) {
        if (!ComponentHeight(g, 0, pieces, components, heights))
            return std::nullopt;
    }

    const std::size_t count = order.size();
    std::string newGlyf;
    std::string newLoca;
    newGlyf.reserve(glyfSize);
    newLoca.reserve(4 * (count + 1));
    for (const Piece& piece : pieces) {
        const std::size_t at = newGlyf.size();
        AddU32(newLoca, at);
        newGlyf.append(glyf, piece.Offset, piece.Keep);
        if (piece.Simple)
            AddU16(newGlyf, 0);
        newGlyf.append(glyf, piece.Offset + piece.Resume, piece.Length - piece.Resume);
        for (std::size_t k = 0; k < piece.ComponentCount; ++k) {
            const Component& c = components[piece.FirstComponent + k];
            PutU16(newGlyf, at + c.At, c.NewGlyph);
        }
        if (piece.ComponentCount != 0)
            PutU16(newGlyf, at + piece.LastFlags, U16(newGlyf, at + piece.LastFlags) & ~WeHaveInstructions);
        newGlyf.resize(Padded4(newGlyf.size()), '\0');
    }
    AddU32(newLoca, newGlyf.size());

    // Every new glyph gets a full metric: with the glyphs reordered, the
    // original's trailing run of shared advances no longer lines up.
    std::string newHmtx;
    newHmtx.reserve(4 * count);
    subset.Advances.reserve(count);
    for (std::uint16_t g : order) {
        const std::uint16_t advance = U16(hmtx, 4 * std::min<std::size_t>(g, metrics - 1));
        const std::uint16_t lsb =
            g < metrics ? U16(hmtx, 4 * std::size_t(g) + 2) : U16(hmtx, 4 * metrics + 2 * (g - metrics));
        AddU16(newHmtx, advance);
        AddU16(newHmtx, lsb);
        subset.Advances.push_back(advance);
    }

    // The header's box is the subset's own, the union of its glyphs' boxes.
    // A rasteriser may size and place its glyph images by that box, so
    // keeping the whole face's box would move glyphs against the ones a
    // subset of the same outlines with its own box gives.
    bool anyOutline = false;
    for (const Piece& piece : pieces) {
        if (piece.Length < GlyphHeaderSize)
            continue;
        const int box[4] = {S16(glyf, piece.Offset + 2), S16(glyf, piece.Offset + 4), S16(glyf, piece.Offset + 6),
                            S16(glyf, piece.Offset + 8)};
        if (!anyOutline) {
            subset.XMin = box[0], subset.YMin = box[1], subset.XMax = box[2], subset.YMax = box[3];
            anyOutline = true;
        } else {
            subset.XMin = std::min(subset.XMin, box[0]), subset.YMin = std::min(subset.YMin, box[1]);
            subset.XMax = std::max(subset.XMax, box[2]), subset.YMax = std::max(subset.YMax, box[3]);
        }
    }
    PutU16(head, HeadXMin, std::uint16_t(subset.XMin));
    PutU16(head, HeadXMin + 2, std::uint16_t(subset.YMin));
    PutU16(head, HeadXMin + 4, std::uint16_t(subset.XMax));
    PutU16(head, HeadXMin + 6, std::uint16_t(subset.YMax));
    PutU32(head, HeadCheckSumAdjustment, 0);
    PutU16(head, HeadIndexToLocFormat, 1);
    PutU16(hhea, HheaNumberOfHMetrics, static_cast<std::uint16_t>(count));
    PutU16(maxp, MaxpNumGlyphs, static_cast<std::uint16_t>(count));

    std::vector<std::pair<std::uint32_t, std::string>> tables;
    tables.reserve(8);
    if (std::string os2 = table(TagOs2); !os2.empty())
        tables.emplace_back(TagOs2, std::move(os2));
    tables.emplace_back(TagGlyf, std::move(newGlyf));
    tables.emplace_back(TagHead, std::move(head));
    tables.emplace_back(TagHhea, std::move(hhea));
    tables.emplace_back(TagHmtx, std::move(newHmtx));
    tables.emplace_back(TagLoca, std::move(newLoca));
    tables.emplace_back(TagMaxp, std::move(maxp));
    tables.emplace_back(TagName, BuildNameTable(ReadNameRecords(table(TagName))));
    subset.Bytes = WriteSfnt(tables);
    return subset;
}

std::vector<char16_t> FirstCodePoints(const SfntTable& table, const std::vector<std::uint16_t>& glyphs) {
    WantedGlyphs wanted(glyphs);
    const std::string cmap = table(TagCmap);
    if (Fits(cmap, 0, 4)) {
        std::vector<std::pair<int, std::size_t>> candidates;
        const std::size_t count = U16(cmap, 2);
        for (std::size_t i = 0; i < count && Fits(cmap, 4 + 8 * i, 8); ++i) {
            const std::size_t record = 4 + 8 * i;
            const std::size_t at = U32(cmap, record + 4);
            if (!Fits(cmap, at, 2))
                continue;
            const int rank = CmapRank(U16(cmap, record), U16(cmap, record + 2), U16(cmap, at));
            if (rank >= 0)
                candidates.emplace_back(rank, at);
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // A damaged subtable gives way to the next best rather than to nothing.
        for (const auto& [rank, at] : candidates) {
            const std::uint16_t format = U16(cmap, at);
            const bool read = format == 4    ? ReadFormat4(cmap, at, wanted)
                              : format == 12 ? ReadFormat12(cmap, at, wanted)
                                             : ReadFormat6(cmap, at, wanted);
            if (read)
                break;
            wanted.Forget();
        }
    }
    std::vector<char16_t> codes;
    codes.reserve(glyphs.size());
    for (std::uint16_t g : glyphs) {
        const std::uint32_t code = wanted.Lowest(g);
        codes.push_back(code == NoCode ? u'\0' : static_cast<char16_t>(code));
    }
    return codes;
}

bool MaySubsetOutlines(const SfntTable& table) {
    const std::string os2 = table(TagOs2);
    if (os2.size() < 10)
        return true;
    constexpr std::uint16_t Restricted = 0x0002, PreviewAndPrint = 0x0004, Editable = 0x0008, NoSubsetting = 0x0100,
                            BitmapOnly = 0x0200;
    const std::uint16_t type = U16(os2, 8);
    if ((type & Restricted) && !(type & (PreviewAndPrint | Editable)))
        return false;
    return !(type & (NoSubsetting | BitmapOnly));
}

} // namespace porchlit
