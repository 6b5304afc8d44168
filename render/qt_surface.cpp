#include "render/qt_surface.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "render/ansi_text.h"
#include "render/two_generations.h"

namespace porchlit {

constexpr std::size_t MaxRunsPerFont = 1024; // a generation

// What a thread has learnt about a font request: its pixel size, its
// metrics and the widths of the runs measured in it. A batch of flyers asks
// for the same fonts and measures the same headings and words again and
// again; shaping and font metrics are the dearest part of the layout, and
// every one of Qt's font look-ups takes a lock that all threads share.
// Plain numbers and text, nothing of Qt's, so the cache can outlive Qt's font
// caches at exit.
struct KnownFont {
    std::string Key; // the request, as every thread names it
    int PixelSize = 0;
    FontMetrics Metrics;
    // Widths of runs measured lately: a run asked for again moves on to
    // the newer generation.
    TwoGenerations<int> Widths{MaxRunsPerFont};
};

namespace {

// Reference size for turning a cell height into a character height.
constexpr int ReferencePixels = 1000;

QFont BaseFont(std::string_view face, int weight, bool italic, bool underline, bool strikeOut) {
    QFont font(FromAnsi(face));
    // A face the machine lacks becomes fontconfig's nearest match; Arial and
    // Times New Roman resolve to their metric-compatible substitutes.
    font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false); // runs must measure the same alone and in a line
    // 0 means the default weight, as it always has for this record.
    font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? 400 : std::clamp(weight, 1, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

constexpr std::size_t MaxKnownFonts = 256;

std::shared_ptr<KnownFont> KnownFontFor(const FontRequest& request) {
    thread_local std::unordered_map<std::string, std::shared_ptr<KnownFont>> fonts;
    std::string key(request.FaceName);
    for (int value : {request.Height, request.Weight, int(request.Italic), int(request.Underline),
                      int(request.StrikeOut), int(request.CharSet)})
        key += '\0' + std::to_string(value);
    std::shared_ptr<KnownFont>& known = fonts[key];
    if (!known) {
        if (fonts.size() > MaxKnownFonts) {
            fonts.clear(); // surfaces keep their own share of what they hold
            std::shared_ptr<KnownFont>& fresh = fonts[key];
            fresh = std::make_shared<KnownFont>();
            fresh->Key = std::move(key);
            return fresh;
        }
        known = std::make_shared<KnownFont>();
        known->Key = std::move(key);
    }
    return known;
}

// What the first pages of all threads have learnt about their fonts.
// Taken and left only in a thread's turn (see FirstPageTurn), and so one
// thread at a time.
struct LearntFonts {
    std::mutex Mutex;
    std::unordered_map<std::string, KnownFont> Fonts;

    static LearntFonts& Shared() {
        static LearntFonts* const learnt = new LearntFonts; // never destroyed: a drawing thread may outlive main
        return *learnt;
    }

    // The pixel size and metrics an earlier first page found for known's request.
    void Recall(KnownFont& known) {
        std::lock_guard lock(Mutex);
        if (auto found = Fonts.find(known.Key); found != Fonts.end()) {
            if (known.PixelSize == 0)
                known.PixelSize = found->second.PixelSize;
            if (known.Metrics.Height == 0)
                known.Metrics = found->second.Metrics;
        }
    }

    void Teach(const KnownFont& known) {
        std::lock_guard lock(Mutex);
        KnownFont& learnt = Entry(known.Key);
        learnt.PixelSize = known.PixelSize;
        learnt.Metrics = known.Metrics;
    }

    std::optional<int> Width(const std::string& font, const std::string& run) {
        std::lock_guard lock(Mutex);
        auto found = Fonts.find(font);
        if (found == Fonts.end())
            return std::nullopt;
        if (const int* width = found->second.Widths.Find(run))
            return *width;
        return std::nullopt;
    }

    void TeachWidth(const std::string& font, const std::string& run, int width) {
        std::lock_guard lock(Mutex);
        Entry(font).Widths.Keep(run, width);
    }

private:
    KnownFont& Entry(const std::string& key) {
        if (Fonts.size() >= MaxKnownFonts && Fonts.find(key) == Fonts.end())
            Fonts.clear();
        return Fonts[key];
    }
};

std::mutex& Turns() {
    static std::mutex* const turns = new std::mutex; // a drawing thread may outlive main
    return *turns;
}

thread_local bool TurnTaken = false;
thread_local bool InTurn = false;

} // namespace

FirstPageTurn::FirstPageTurn() {
    if (TurnTaken)
        return;
    TurnTaken = true; // a page drawn within this one waits for nothing
    Lock = std::unique_lock(Turns());
    InTurn = true;
}

FirstPageTurn::~FirstPageTurn() {
    if (Lock.owns_lock())
        InTurn = false;
}

bool FirstPageTurn::Sharing() {
    return InTurn;
}

int FontPixelSize(const QFont& face, int requestedHeight) {
    long long pixels;
    if (requestedHeight < 0) {
        pixels = -static_cast<long long>(requestedHeight);
    } else if (requestedHeight > 0) {
        QFont probe = face;
        probe.setPixelSize(ReferencePixels);
        QFontMetricsF m(probe);
        double cell = m.ascent() + m.descent();
        pixels = cell > 0 ? std::llround(requestedHeight * ReferencePixels / cell) : requestedHeight;
    } else {
        pixels = DefaultFontPixels;
    }
    return static_cast<int>(std::clamp<long long>(pixels, MinFontPixels, MaxFontPixels));
}

QFont PageFont(const FontRequest& request) {
    QFont font = BaseFont(request.FaceName, request.Weight, request.Italic, request.Underline, request.StrikeOut);
    font.setPixelSize(FontPixelSize(font, request.Height));
    return font;
}

namespace {

QFont PageFont(const FontRequest& request, KnownFont& known) {
    QFont font = BaseFont(request.FaceName, request.Weight, request.Italic, request.Underline, request.StrikeOut);
    if (known.PixelSize == 0)
        known.PixelSize = FontPixelSize(font, request.Height);
    font.setPixelSize(known.PixelSize);
    return font;
}

} // namespace

QFont FontFromSpec(const FontSpec& spec) {
    QFont font = BaseFont(Text(spec.FaceName), (spec.Style & StyleBold) ? 700 : 400, spec.Style & StyleItalic,
                          spec.Style & StyleUnderline, spec.Style & StyleStrikeout);
    font.setPointSize(std::clamp<int>(spec.PointSize, 1, MaxFontPixels / 20));
    return font;
}

QColor ColorFromRef(std::uint32_t colorref) {
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}

QtSurface::QtSurface(QPainter* painter, int colorDepth)
    : Painter(painter), Depth(colorDepth), FontMetricsF(Font), LinePen(Qt::black, 0) {
    LinePen.setCosmetic(true);
    LinePen.setCapStyle(Qt::FlatCap); // the end point is not drawn
    // A cosmetic pen is measured in device pixels: on a screen of more than
    // one device pixel a pixel, a line keeps at least one of its pixels.
    // Paper, PDF and images have a ratio of 1 and keep the one-pixel line.
    if (Painter && Painter->device() && Painter->device()->devicePixelRatioF() > 1)
        LinePen.setWidthF(std::ceil(Painter->device()->devicePixelRatioF()));
    if (Depth <= 0)
        Depth = Painter && Painter->device() ? Painter->device()->depth() : 32;
}

QtSurface::~QtSurface() {
    while (ClipDepth > 0)
        PopClip();
}

void QtSurface::SetTransparentText() {
    if (Painter)
        Painter->setBackgroundMode(Qt::TransparentMode);
}

int QtSurface::ColorDepth() const {
    return Depth;
}

void QtSurface::UseDefaultFont() const {
    if (NoFontYet)
        const_cast<QtSurface*>(this)->SelectFont(FontRequest{});
}

void QtSurface::SelectFont(const FontRequest& font) {
    NoFontYet = false;
    Known = KnownFontFor(font);
    const bool share = Known->Metrics.Height == 0 && FirstPageTurn::Sharing();
    if (share)
        LearntFonts::Shared().Recall(*Known);
    Font = PageFont(font, *Known);
    FontMetricsF = QFontMetricsF(Font);
    CharSet = font.CharSet;
    if (Known->Metrics.Height == 0) {
        // Whole page units, ascent and descent each rounded, like a device's
        // text metrics; never 0, so tab stops and line steps always advance.
        int ascent = std::max(1, static_cast<int>(std::lround(FontMetricsF.ascent())));
        int descent = std::max(0, static_cast<int>(std::lround(FontMetricsF.descent())));
        Known->Metrics.Ascent = ascent;
        Known->Metrics.Height = ascent + descent;
        Known->Metrics.AvgCharWidth = std::max(1, static_cast<int>(std::lround(FontMetricsF.averageCharWidth())));
    }
    if (share)
        LearntFonts::Shared().Teach(*Known);
    CachedMetrics = Known->Metrics;
}

void QtSurface::SetTextColor(std::uint32_t colorref) {
    TextColor = ColorFromRef(colorref);
}

void QtSurface::Line(PagePoint from, PagePoint to) {
    if (!Painter)
        return;
    bool antialiased = Painter->testRenderHint(QPainter::Antialiasing);
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->setPen(LinePen);
    Painter->drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
    Painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

FontMetrics QtSurface::Metrics() const {
    UseDefaultFont();
    return CachedMetrics;
}

int QtSurface::MeasureText(std::string_view run) const {
    UseDefaultFont();
    TwoGenerations<int>& widths = Known->Widths;
    std::string key(run);
    if (const int* known = widths.FindNewer(key))
        return *known;
    int width;
    if (const int* older = widths.FindOlder(key)) {
        width = *older;
    } else if (std::optional<int> learnt =
                   FirstPageTurn::Sharing() ? LearntFonts::Shared().Width(Known->Key, key) : std::nullopt) {
        width = *learnt;
    } else {
        width = static_cast<int>(std::lround(FontMetricsF.horizontalAdvance(FromAnsi(run, CharSet))));
        if (FirstPageTurn::Sharing())
            LearntFonts::Shared().TeachWidth(Known->Key, key, width);
    }
    widths.Keep(std::move(key), width);
    return width;
}

TextExtent QtSurface::MeasureLine(const FontRequest& font, std::string_view line) const {
    // A batch measures the same headings and figures again and again.
    const std::shared_ptr<KnownFont> known = KnownFontFor(font);
    if (known->Metrics.Height != 0) {
        if (const int* width = known->Widths.FindNewer(std::string(line)))
            return {*width, known->Metrics.AvgCharWidth};
    }
    // The same font and rounding as SelectFont and MeasureText give, so a
    // line measured ahead is as wide as it is drawn.
    QtSurface probe(nullptr, Depth);
    probe.SelectFont(font);
    return {probe.MeasureText(line), probe.Metrics().AvgCharWidth};
}

void QtSurface::DrawRun(PagePoint baselineLeft, std::string_view run) {
    if (!Painter || run.empty())
        return;
    UseDefaultFont();
    Painter->setFont(Font);
    Painter->setPen(TextColor);
    Painter->drawText(QPointF(baselineLeft.X, baselineLeft.Y), FromAnsi(run, CharSet));
}

void QtSurface::PushClip(const PageRect& rect) {
    ++ClipDepth;
    if (!Painter)
        return;
    Painter->save();
    Painter->setClipRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top), Qt::IntersectClip);
}

void QtSurface::PopClip() {
    if (ClipDepth == 0)
        return;
    --ClipDepth;
    if (Painter)
        Painter->restore();
}

} // namespace porchlit
