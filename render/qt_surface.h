#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "analysis/page_surface.h"
#include "flyer/flyer_record.h"

class QPainter;

namespace porchlit {

struct KnownFont;

// A drawing thread's first page, drawn in its turn. Qt makes every thread
// font engines of its own, each under one lock that all threads share, and
// a page needs a dozen: threads that start together would take that lock
// by turns, engine by engine, and wait on each other until all had all
// their fonts. While one of these lives, no other thread draws its first
// page, and the thread takes what earlier first pages measured and shaped
// (their fonts' metrics, the headings and labels every flyer has) and
// leaves what it finds for later ones. The first thread so draws at once,
// and each of the others makes engines only for what no first page before
// it had: a listing's own address and figures. A thread's later pages keep
// to its own caches, which take no lock.
class FirstPageTurn {
public:
    FirstPageTurn();
    ~FirstPageTurn();
    FirstPageTurn(const FirstPageTurn&) = delete;
    FirstPageTurn& operator=(const FirstPageTurn&) = delete;

    // Whether this thread is drawing its first page in its turn now.
    static bool Sharing();

private:
    std::unique_lock<std::mutex> Lock;
};

// Character heights a font may have on the page, in page units. A damaged
// document can ask for 0, negative or absurd sizes; anything outside this
// range is clamped so the page still draws (1 point to the page's height).
inline constexpr int MinFontPixels = 20;
inline constexpr int MaxFontPixels = 15840;
inline constexpr int DefaultFontPixels = 240; // what a height of 0 gets: 12 points

// Character height (em size) in page units for a requested height: negative
// asks for that character height, positive for that cell height (ascent plus
// descent), 0 for the default; the result is clamped to the range above.
int FontPixelSize(const QFont& face, int requestedHeight);

// The font a request selects, sized in page units (pixel size = character
// height), hinting off so widths are the same on every device.
QFont PageFont(const FontRequest& request);

// A section font for widgets and samples: the same face and style at its
// point size (clamped to 1..792).
QFont FontFromSpec(const FontSpec& spec);

// 0x00BBGGRR; the high byte (palette flags on the old platform) is ignored.
QColor ColorFromRef(std::uint32_t colorref);

// PageSurface over a QPainter. The caller maps page units to the device with
// the painter's window/viewport (or world transform) before drawing. With no
// painter the surface only measures, which is all a layout query needs.
class QtSurface final : public PageSurface {
public:
    // colorDepth overrides the device's own depth (e.g. a printer set to
    // grey scale); 0 asks the device.
    explicit QtSurface(QPainter* painter, int colorDepth = 0);
    ~QtSurface() override;

    QtSurface(const QtSurface&) = delete;
    QtSurface& operator=(const QtSurface&) = delete;

    void SetTransparentText() override;
    int ColorDepth() const override;
    void SelectFont(const FontRequest& font) override;
    void SetTextColor(std::uint32_t colorref) override;
    void Line(PagePoint from, PagePoint to) override;

    FontMetrics Metrics() const override;
    int MeasureText(std::string_view run) const override;
    void DrawRun(PagePoint baselineLeft, std::string_view run) override;
    void PushClip(const PageRect& rect) override;
    void PopClip() override;
    TextExtent MeasureLine(const FontRequest& font, std::string_view line) const override;

    const QFont& CurrentFont() const {
        UseDefaultFont();
        return Font;
    }

private:
    // Until a font is selected the surface measures and draws in the
    // default one, loaded only when first used: a page selects its own
    // fonts first, and loading one costs a font match of its own.
    void UseDefaultFont() const;

    QPainter* Painter;
    int Depth;
    QFont Font;
    QFontMetricsF FontMetricsF;
    FontMetrics CachedMetrics;
    std::uint8_t CharSet = 0;
    std::shared_ptr<KnownFont> Known; // what this thread knows of the current font
    QColor TextColor = Qt::black;
    QPen LinePen;
    int ClipDepth = 0;
    bool NoFontYet = true;
};

} // namespace porchlit
