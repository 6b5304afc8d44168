#include "render/flyer_pdf.h"

#include <QDateTime>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "render/ansi_text.h"
#include "render/pdf_pages.h"
#include "render/qt_surface.h"
#include "render/ttf_subset.h"
#include "render/two_generations.h"

namespace porchlit {
namespace {

// The tables a subset is cut from.
constexpr char FaceTables[][5] = {"glyf", "loca", "head", "hhea", "hmtx", "maxp", "OS/2", "name", "cmap"};

// One face's tables, read once for the process: every document of a batch
// embeds the same few faces, and each is a few hundred kilobytes, which
// every drawing thread holding a copy of its own would multiply. Plain
// bytes only, so that the cache can outlive Qt's font engines at exit.
struct Face {
    std::unordered_map<std::uint32_t, std::string> Tables;
    TrueTypeFacts Facts;
    bool Usable = false; // TrueType outlines that can be cut

    std::string Table(std::uint32_t tag) const {
        auto it = Tables.find(tag);
        return it == Tables.end() ? std::string() : it->second;
    }
};

std::shared_ptr<const Face> FaceOf(const QRawFont& raw) {
    struct Faces {
        std::mutex Mutex;
        std::unordered_map<std::string, std::shared_ptr<const Face>> Known;
    };
    static Faces* const faces = new Faces; // never destroyed: a drawing thread may outlive main
    // The family and style name, and the face's own header (its checksum
    // and dates), tell two files apart even when they share a name.
    const QByteArray head = raw.fontTable("head");
    std::string key = raw.familyName().toStdString();
    key += '\0';
    key += raw.styleName().toStdString();
    key += '\0';
    key.append(head.constData(), std::size_t(head.size()));
    {
        std::lock_guard lock(faces->Mutex);
        if (auto known = faces->Known.find(key); known != faces->Known.end())
            return known->second;
    }

    auto face = std::make_shared<Face>();
    for (const auto& name : FaceTables) {
        QByteArray bytes = raw.fontTable(name);
        if (!bytes.isEmpty())
            face->Tables[SfntTag(name)] = std::string(bytes.constData(), std::size_t(bytes.size()));
    }
    SfntTable table = [&](std::uint32_t tag) { return face->Table(tag); };
    std::optional<TrueTypeFacts> facts = ReadTrueTypeFacts(table);
    // A face whose licence keeps its outlines out of documents is left to
    // Qt's writer, as before.
    face->Usable = facts && facts->UnitsPerEm > 0 && face->Tables.count(SfntTag("glyf")) &&
                   face->Tables.count(SfntTag("loca")) && MaySubsetOutlines(table);
    if (facts)
        face->Facts = *facts;
    std::lock_guard lock(faces->Mutex);
    if (faces->Known.size() >= 64)
        faces->Known.clear(); // documents and shaped runs keep their own share
    // Another thread may have read the same face meanwhile: one copy is kept.
    return faces->Known.emplace(std::move(key), std::move(face)).first->second;
}

// Numbers as Qt's writer prints them: at most nine digits in all, the
// fraction cut (not rounded) to what the integer part leaves, no trailing
// point. The same text gives the rasteriser the same coordinates.
void AppendReal(std::string& out, double value) {
    static constexpr std::int64_t Powers[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
    if (std::isnan(value)) {
        out += "0 ";
        return;
    }
    char text[32];
    char* at = text;
    if (value < 0) {
        *at++ = '-';
        value = -value;
    }
    value = std::min(value, 4294967295.0);
    auto whole = static_cast<std::uint32_t>(value);
    auto fraction = static_cast<std::int64_t>((value - whole) * 1e9);
    if (fraction >= 1000000000) {
        ++whole;
        fraction = 0;
    }
    int wholeDigits = 0;
    if (whole == 0) {
        *at++ = '0';
    } else {
        char* digits = at;
        at = std::to_chars(at, text + sizeof text, whole).ptr;
        wholeDigits = int(at - digits);
    }
    const int fractionDigits = std::max(0, 9 - wholeDigits);
    fraction = fractionDigits > 0 ? fraction / Powers[wholeDigits] : 0;
    if (fraction != 0) {
        *at++ = '.';
        for (int i = fractionDigits - 1; i >= 0; --i, fraction /= 10)
            at[i] = char('0' + fraction % 10);
        at += fractionDigits;
    }
    *at++ = ' ';
    out.append(text, at);
}

void AppendInt(std::string& out, long long value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendHex4(std::string& out, unsigned value) {
    static constexpr char Hex[] = "0123456789abcdef";
    char digits[4] = {Hex[(value >> 12) & 15], Hex[(value >> 8) & 15], Hex[(value >> 4) & 15], Hex[value & 15]};
    out.append(digits, 4);
}

// Each channel as a colour holds it, a fraction in single precision.
void AppendColor(std::string& out, std::uint32_t colorref) {
    for (int shift : {0, 8, 16})
        AppendReal(out, double(float((colorref >> shift) & 0xFF) * 257.0f / 65535.0f));
}

// A face as used by one document: the glyphs its pages drew, in the order
// first drawn, which is the order of the subset.
struct DocumentFont {
    std::shared_ptr<const Face> Source;
    std::uint32_t Object = 0; // the font dictionary
    int Resource = 0;         // its name in the pages' resources: /F<n>
    std::vector<std::uint16_t> Glyphs{0};
    std::unordered_map<std::uint16_t, std::uint16_t> Subset{{0, 0}};

    std::uint16_t Use(std::uint16_t glyph) {
        auto [at, added] = Subset.emplace(glyph, std::uint16_t(Glyphs.size()));
        if (added)
            Glyphs.push_back(glyph);
        return at->second;
    }
};

// The fastest level: at the usual one, compressing the pages took a fifth
// of a batch's time, for files about 7 % smaller.
std::string Deflate(std::string_view data) {
    thread_local std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(1), &libdeflate_free_compressor);
    std::string out;
    if (!compressor)
        return out;
    out.resize(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
    std::size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    out.resize(size);
    return out;
}

} // namespace

struct FlyerPdf::Impl {
    class Surface;

    std::string Out;
    std::vector<std::uint64_t> Offsets; // of objects 1, 2, ...
    std::vector<std::uint32_t> Pages;
    std::vector<DocumentFont> Fonts;
    std::u16string Title, Creator;
    std::string Date;
    std::unique_ptr<Surface> Page;
    bool Good = true;

    // 1 catalog, 2 page tree, 3 information, 4 resources, 5 graphics state
    static constexpr std::uint32_t Catalog = 1, Tree = 2, Info = 3, Resources = 4, GraphicsState = 5;

    std::uint32_t Allocate() {
        Offsets.push_back(0);
        return std::uint32_t(Offsets.size());
    }
    void Begin(std::uint32_t object) {
        Offsets[object - 1] = Out.size();
        AppendInt(Out, object);
        Out += " 0 obj\n";
    }
    // Every stream is compressed; a font file also says its own length.
    void Stream(std::uint32_t object, std::string_view data, std::size_t length1 = 0) {
        const std::string packed = Deflate(data);
        if (packed.empty())
            Good = false;
        Begin(object);
        Out += "<< /Length ";
        AppendInt(Out, static_cast<long long>(packed.size()));
        if (length1 != 0) {
            Out += " /Length1 ";
            AppendInt(Out, static_cast<long long>(length1));
        }
        Out += " /Filter /FlateDecode >>\nstream\n";
        Out += packed;
        Out += "\nendstream\nendobj\n";
    }

    DocumentFont& FontFor(const std::shared_ptr<const Face>& face) {
        for (DocumentFont& font : Fonts)
            if (font.Source == face)
                return font;
        DocumentFont font;
        font.Source = face;
        font.Object = Allocate();
        font.Resource = int(Fonts.size()) + 1;
        Fonts.push_back(std::move(font));
        return Fonts.back();
    }

    bool WriteFont(const DocumentFont& font);
    void Finish();
};

// Draws one page's content in the operators Qt's writer uses for the same
// drawing; measures exactly as the Qt surface does, so that the layout is
// the same.
class FlyerPdf::Impl::Surface final : public PageSurface {
public:
    explicit Surface(Impl& document) : Document(document), Measure(nullptr) {
        Content.reserve(16384);
        Content += "/GSa gs /CSp cs /CSp CS\n";
        // Page units (1/1440 inch, y down) to points (1/72 inch, y up).
        AppendReal(Content, 0.05);
        Content += "0 0 ";
        AppendReal(Content, -0.05);
        Content += "0 792 cm\nq\n";
    }

    bool Refused = false;
    std::string Content;

    void SetTransparentText() override {}
    int ColorDepth() const override { return 32; }
    void SelectFont(const FontRequest& font) override {
        Measure.SelectFont(font);
        FontKey = font.FaceName;
        for (int value :
             {font.Height, font.Weight, int(font.Italic), int(font.Underline), int(font.StrikeOut), int(font.CharSet)})
            FontKey += '\0' + std::to_string(value);
        CharSet = font.CharSet;
        Underline = font.Underline;
        StrikeOut = font.StrikeOut;
    }
    void SetTextColor(std::uint32_t colorref) override { TextColor = colorref & 0xFFFFFF; }
    void Line(PagePoint from, PagePoint to) override {
        if (AllClipped())
            return;
        Content += "0 0 0 SCN\n0 w 0 J 2 j []0  d\n";
        AppendInt(Content, from.X);
        Content += ' ';
        AppendInt(Content, from.Y);
        Content += " m\n";
        AppendInt(Content, to.X);
        Content += ' ';
        AppendInt(Content, to.Y);
        Content += " l\nS\n";
    }
    FontMetrics Metrics() const override { return Measure.Metrics(); }
    int MeasureText(std::string_view run) const override { return Measure.MeasureText(run); }
    TextExtent MeasureLine(const FontRequest& font, std::string_view line) const override {
        return Measure.MeasureLine(font, line);
    }
    void DrawRun(PagePoint baselineLeft, std::string_view run) override;
    void PushClip(const PageRect& rect) override {
        PageRect clip = rect;
        if (!Clips.empty()) {
            const PageRect& outer = Clips.back();
            clip = {std::max(clip.Left, outer.Left), std::max(clip.Top, outer.Top), std::min(clip.Right, outer.Right),
                    std::min(clip.Bottom, outer.Bottom)};
        }
        Clips.push_back(clip);
        WriteClip();
    }
    void PopClip() override {
        if (Clips.empty())
            return;
        Clips.pop_back();
        WriteClip();
    }

    // Inside a clip that holds nothing, nothing is drawn at all: a
    // rasteriser may still let a rectangle of no area show a row of pixels.
    bool AllClipped() const { return !Clips.empty() && Clips.back().IsEmpty(); }

private:
    void WriteClip() {
        Content += "Q q\n";
        if (Clips.empty() || AllClipped())
            return;
        const PageRect& c = Clips.back();
        const int corners[5][2] = {
            {c.Left, c.Top}, {c.Right, c.Top}, {c.Right, c.Bottom}, {c.Left, c.Bottom}, {c.Left, c.Top}};
        for (int i = 0; i < 5; ++i) {
            AppendInt(Content, corners[i][0]);
            Content += ' ';
            AppendInt(Content, corners[i][1]);
            Content += i == 0 ? " m\n" : " l\n";
        }
        Content += "h\nW* n\n";
    }

    Impl& Document;
    QtSurface Measure;
    std::string FontKey; // the request, as the shaped runs are kept by it
    std::uint8_t CharSet = 0;
    bool Underline = false, StrikeOut = false;
    std::uint32_t TextColor = 0;
    std::vector<PageRect> Clips;
};

namespace {

// A run as Qt shapes it, in plain numbers: the glyphs of each face it uses,
// their positions from the run's start on its baseline, and the metrics its
// decorations take from its first face; or refused, a run this writer
// leaves to Qt's.
struct ShapedRun {
    struct Part {
        std::shared_ptr<const Face> Source;
        double PixelSize = 0;
        std::vector<std::uint16_t> Glyphs;
        std::vector<double> X, Y; // Y empty: every glyph on the baseline
    };
    std::vector<Part> Parts;
    bool Refused = false;
    double Advance = 0, LineThickness = 0, UnderlinePosition = 0, Ascent = 0, Descent = 0;
};

ShapedRun Shape(const QFont& font, const QString& text, bool decorated) {
    ShapedRun shaped;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(3.0e7);
    layout.endLayout();
    // A run Qt's painter would not draw on one line, or whose faces it
    // would decorate apart, is left to Qt's writer.
    if (!line.isValid() || layout.lineCount() != 1 || line.textLength() != text.size()) {
        shaped.Refused = true;
        return shaped;
    }
    const QList<QGlyphRun> glyphRuns = line.glyphRuns();
    if (glyphRuns.size() > 1 && decorated) {
        shaped.Refused = true;
        return shaped;
    }
    const double baseline = line.ascent();
    shaped.Advance = line.horizontalAdvance();
    for (const QGlyphRun& glyphs : glyphRuns) {
        const QRawFont raw = glyphs.rawFont();
        std::shared_ptr<const Face> face = FaceOf(raw);
        // The font engine makes up a bold or an italic the face lacks by
        // emboldening or slanting its outlines, which Qt's writer then
        // draws its own way.
        if (!face->Usable || (font.weight() >= QFont::DemiBold && !face->Facts.Bold) ||
            (font.style() != QFont::StyleNormal && !face->Facts.Italic)) {
            shaped.Refused = true;
            return shaped;
        }
        if (shaped.Parts.empty()) {
            shaped.LineThickness = raw.lineThickness();
            shaped.UnderlinePosition = raw.underlinePosition();
            shaped.Ascent = raw.ascent();
            shaped.Descent = raw.descent();
        }
        ShapedRun::Part part;
        part.Source = std::move(face);
        part.PixelSize = raw.pixelSize();
        const QList<quint32> indexes = glyphs.glyphIndexes();
        const QList<QPointF> positions = glyphs.positions();
        const qsizetype count = std::min(indexes.size(), positions.size());
        part.Glyphs.reserve(std::size_t(count));
        part.X.reserve(std::size_t(count));
        part.Y.reserve(std::size_t(count));
        bool onBaseline = true;
        for (qsizetype i = 0; i < count; ++i) {
            part.Glyphs.push_back(std::uint16_t(indexes[i]));
            part.X.push_back(positions[i].x());
            part.Y.push_back(positions[i].y() - baseline);
            onBaseline = onBaseline && part.Y.back() == 0;
        }
        if (onBaseline)
            part.Y = {};
        shaped.Parts.push_back(std::move(part));
    }
    return shaped;
}

// Runs shaped lately on this thread. A batch draws the same headings,
// labels and often the same figures on every flyer, and shaping is the
// dearest part of drawing a page; it also takes locks and counts
// references that every drawing thread shares. Two generations, as the
// measured widths keep them: a run asked for again moves to the newer one.
constexpr std::size_t MaxShapedRuns = 1024; // a generation

// Runs shaped by the first pages of all threads, taken and left only in a
// thread's turn (see FirstPageTurn).
class ShapedOnFirstPages {
public:
    static ShapedOnFirstPages& Shared() {
        static ShapedOnFirstPages* const shared = new ShapedOnFirstPages; // a drawing thread may outlive main
        return *shared;
    }

    std::optional<ShapedRun> Find(const std::string& key) {
        std::lock_guard lock(Mutex);
        if (const ShapedRun* found = Runs.Find(key))
            return *found;
        return std::nullopt;
    }

    void Keep(const std::string& key, const ShapedRun& shaped) {
        std::lock_guard lock(Mutex);
        Runs.Keep(key, shaped);
    }

private:
    std::mutex Mutex;
    TwoGenerations<ShapedRun> Runs{MaxShapedRuns}; // as each thread keeps its own
};

const ShapedRun& ShapedFor(const std::string& fontKey, std::string_view run, const QFont& font, std::uint8_t charSet,
                           bool decorated) {
    thread_local TwoGenerations<ShapedRun> runs(MaxShapedRuns);
    std::string key = fontKey;
    key += '\0';
    key += run;
    if (const ShapedRun* known = runs.FindNewer(key))
        return *known;
    ShapedRun shaped;
    if (ShapedRun* old = runs.FindOlder(key)) {
        shaped = std::move(*old);
    } else if (std::optional<ShapedRun> earlier =
                   FirstPageTurn::Sharing() ? ShapedOnFirstPages::Shared().Find(key) : std::nullopt) {
        shaped = std::move(*earlier);
    } else {
        shaped = Shape(font, FromAnsi(run, charSet), decorated);
        if (FirstPageTurn::Sharing())
            ShapedOnFirstPages::Shared().Keep(key, shaped);
    }
    return runs.Keep(std::move(key), std::move(shaped));
}

} // namespace

void FlyerPdf::Impl::Surface::DrawRun(PagePoint baselineLeft, std::string_view run) {
    if (run.empty() || Refused || AllClipped())
        return;
    // A control character is laid out by the painter with the device's own
    // tab stops and breaks; such a run is left to Qt's writer.
    if (std::any_of(run.begin(), run.end(), [](char c) { return std::uint8_t(c) < 0x20; })) {
        Refused = true;
        return;
    }
    const ShapedRun& shaped = ShapedFor(FontKey, run, Measure.CurrentFont(), CharSet, Underline || StrikeOut);
    if (shaped.Refused) {
        Refused = true;
        return;
    }
    Content += "/CSp cs ";
    AppendColor(Content, TextColor);
    Content += "scn\n/GSa gs\n";
    for (const ShapedRun::Part& part : shaped.Parts) {
        DocumentFont& target = Document.FontFor(part.Source);
        Content += "BT\n/F";
        AppendInt(Content, target.Resource);
        Content += ' ';
        AppendReal(Content, part.PixelSize);
        Content += "Tf ";
        AppendReal(Content, 1.0);
        Content += "0 0 -1 0 0 Tm\n";
        double lastX = 0, lastY = 0;
        for (std::size_t i = 0; i < part.Glyphs.size(); ++i) {
            const double x = baselineLeft.X + part.X[i];
            const double y = baselineLeft.Y + (part.Y.empty() ? 0.0 : part.Y[i]);
            AppendReal(Content, x - lastX);
            AppendReal(Content, lastY - y);
            Content += "Td <";
            AppendHex4(Content, target.Use(part.Glyphs[i]));
            Content += "> Tj\n";
            lastX = x;
            lastY = y;
        }
        Content += "ET\n";
    }
    if ((Underline || StrikeOut) && !shaped.Parts.empty()) {
        // Decorations as the painter draws them: from the run's start to
        // its end, each rounded down to a whole unit, a line as thick as
        // the face says; the underline its offset rounded up and half a
        // unit lower, kept within the descent; the strike-out a third of
        // the ascent up.
        const double x1 = std::floor(double(baselineLeft.X));
        const double x2 = std::floor(baselineLeft.X + shaped.Advance);
        auto decoration = [&](double y) {
            AppendColor(Content, TextColor);
            Content += "SCN\n";
            AppendReal(Content, shaped.LineThickness);
            Content += "w 0 J 2 j []0  d\n";
            AppendReal(Content, x1);
            AppendReal(Content, y);
            Content += "m\n";
            AppendReal(Content, x2);
            AppendReal(Content, y);
            Content += "l\nS\n";
        };
        if (Underline) {
            const double offset = shaped.UnderlinePosition;
            double adjusted = std::ceil(offset) + 0.5;
            if (offset <= shaped.Descent)
                adjusted = std::min(adjusted, shaped.Descent - 0.5);
            decoration(baselineLeft.Y + adjusted);
        }
        if (StrikeOut)
            decoration(baselineLeft.Y - shaped.Ascent / 3.0);
    }
}

bool FlyerPdf::Impl::WriteFont(const DocumentFont& font) {
    const Face& face = *font.Source;
    SfntTable table = [&](std::uint32_t tag) { return face.Table(tag); };
    std::optional<TrueTypeSubset> subset = SubsetTrueType(table, font.Glyphs);
    if (!subset)
        return false;
    const std::vector<char16_t> codes = FirstCodePoints(table, font.Glyphs);
    const double em = face.Facts.UnitsPerEm;
    auto units = [&](double value) { return value * 1000.0 / em; };
    const std::string name = face.Facts.PostScriptName.empty() ? "Font" : face.Facts.PostScriptName;

    // A subset's name carries a tag of six capitals made from its glyphs,
    // so that two different subsets of a face never share a name, and the
    // same one in two runs is the same object.
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint16_t glyph : font.Glyphs)
        hash = (hash ^ glyph) * 1099511628211ull;
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += char('A' + hash % 26);

    const std::uint32_t descendant = Allocate(), descriptor = Allocate(), file = Allocate(), map = Allocate();
    Begin(font.Object);
    Out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /DescendantFonts [";
    AppendInt(Out, descendant);
    Out += " 0 R] /Encoding /Identity-H /ToUnicode ";
    AppendInt(Out, map);
    Out += " 0 R >>\nendobj\n";

    Begin(descendant);
    Out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    AppendInt(Out, descriptor);
    Out += " 0 R /CIDToGIDMap /Identity /W [0 [";
    for (std::size_t i = 0; i < subset->Advances.size(); ++i) {
        if (i != 0)
            Out += ' ';
        AppendInt(Out, std::lround(units(subset->Advances[i])));
    }
    Out += "]] >>\nendobj\n";

    const TrueTypeFacts& facts = face.Facts;
    Begin(descriptor);
    Out += "<< /Type /FontDescriptor /FontName /" + tag + "+" + name + " /Flags 4 /FontBBox [";
    for (int value : {subset->XMin, subset->YMin, subset->XMax, subset->YMax}) {
        AppendReal(Out, units(value));
    }
    Out += "] /ItalicAngle 0 /Ascent ";
    AppendReal(Out, units(facts.Ascent));
    Out += "/Descent ";
    AppendReal(Out, units(facts.Descent));
    Out += "/CapHeight ";
    AppendReal(Out, units(facts.Ascent));
    Out += "/StemV ";
    AppendReal(Out, units(em / 20.0));
    Out += "/FontFile2 ";
    AppendInt(Out, file);
    Out += " 0 R >>\nendobj\n";

    Stream(file, subset->Bytes, subset->Bytes.size());

    // Each glyph's text: the first character that the face's map gives it.
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t from = 0; from < codes.size(); from += 100) {
        std::size_t count = std::min<std::size_t>(100, codes.size() - from);
        AppendInt(cmap, static_cast<long long>(count));
        cmap += " beginbfchar\n";
        for (std::size_t i = from; i < from + count; ++i) {
            cmap += '<';
            AppendHex4(cmap, unsigned(i));
            cmap += "> <";
            AppendHex4(cmap, codes[i]);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    Stream(map, cmap);
    return true;
}

void FlyerPdf::Impl::Finish() {
    for (const DocumentFont& font : Fonts)
        if (!WriteFont(font)) {
            Good = false;
            return;
        }

    Begin(Resources);
    Out += "<< /ColorSpace << /CSp /DeviceRGB /CSpg /DeviceGray >> /ExtGState << /GSa ";
    AppendInt(Out, GraphicsState);
    Out += " 0 R >> /Font <<";
    for (const DocumentFont& font : Fonts) {
        Out += " /F";
        AppendInt(Out, font.Resource);
        Out += ' ';
        AppendInt(Out, font.Object);
        Out += " 0 R";
    }
    Out += " >> >>\nendobj\n";

    Begin(GraphicsState);
    Out += "<< /Type /ExtGState /SA true /SM 0.02 /ca 1.0 /CA 1.0 /AIS false /SMask /None >>\nendobj\n";

    Begin(Tree);
    Out += "<< /Type /Pages /Kids [";
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        if (i != 0)
            Out += ' ';
        AppendInt(Out, Pages[i]);
        Out += " 0 R";
    }
    Out += "] /Count ";
    AppendInt(Out, static_cast<long long>(Pages.size()));
    Out += " >>\nendobj\n";

    Begin(Catalog);
    Out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";

    Begin(Info);
    Out += "<< /Title " + PdfTextString(Title) + " /Creator " + PdfTextString(Creator) + " /Producer " +
           PdfTextString(Creator) + " /CreationDate (" + Date + ") >>\nendobj\n";

    AppendXrefAndTrailer(Out, Offsets, Catalog, Info);
}

FlyerPdf::FlyerPdf(const QString& title, const QString& creator) : D(std::make_unique<Impl>()) {
    D->Title.assign(reinterpret_cast<const char16_t*>(title.utf16()), std::size_t(title.size()));
    D->Creator.assign(reinterpret_cast<const char16_t*>(creator.utf16()), std::size_t(creator.size()));
    D->Date = "D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "Z";
    D->Out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    for (int i = 0; i < 5; ++i)
        D->Allocate();
}

FlyerPdf::~FlyerPdf() = default;

PageSurface* FlyerPdf::BeginPage() {
    if (!D->Good)
        return nullptr;
    D->Page = std::make_unique<Impl::Surface>(*D);
    return D->Page.get();
}

bool FlyerPdf::EndPage() {
    std::unique_ptr<Impl::Surface> page = std::move(D->Page);
    if (!page || page->Refused || !D->Good) {
        D->Good = false;
        return false;
    }
    page->Content += "Q\n";
    const std::uint32_t content = D->Allocate(), object = D->Allocate();
    D->Stream(content, page->Content);
    D->Begin(object);
    D->Out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents ";
    AppendInt(D->Out, content);
    D->Out += " 0 R >>\nendobj\n";
    D->Pages.push_back(object);
    return D->Good;
}

std::string FlyerPdf::Finish() {
    if (D->Page)
        (void)EndPage();
    if (!D->Good || D->Pages.empty())
        return {};
    D->Finish();
    return D->Good ? std::move(D->Out) : std::string();
}

} // namespace porchlit
