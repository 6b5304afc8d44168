#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <array>
#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "analysis/draw_flyer.h"
#include "flyer/flyer_record.h"
#include "render/page_mapping.h"

class QObject;

namespace porchlit {

// Window pixels per inch, across (E) and down (F).
struct ViewScaleResult {
    int E = 0;
    int F = 0;
    friend bool operator==(const ViewScaleResult&, const ViewScaleResult&) = default;
};

// Page Width: 8.5 inches across the width. Whole Page: 11 inches down the
// height unless the width limits first. lpx/lpy: the screen's logical dpi.
ViewScaleResult ViewScale(int width, int height, int lpx, int lpy, int viewMode);

// The view's page mapping: that scale, the page moved up by scrollOffset pixels.
PageMapping ViewMapping(ViewScaleResult scale, int scrollOffset);

// A page-unit rectangle in window pixels, as the page is drawn with that
// scale and moved up by scrollOffset pixels. Empty stays empty.
PageRect PageToWindow(const PageRect& rect, ViewScaleResult scale, int scrollOffset);

// The first section whose rectangle holds the point (left and top
// inclusive, right and bottom not), or -1.
int HitTest(const std::array<PageRect, FontSlotCount>& rects, int x, int y);

// What the view shows; the document window owns all of it.
struct ViewSource {
    const FlyerRecord* Record = nullptr;
    const DocumentState* State = nullptr;
    const std::string* OwnerName = nullptr;
    const std::string* OwnerCompany = nullptr;
};

// The flyer view of one document window: the page on light grey, scaled to
// the window, scrolled in steps of 24 pixels, with the section under the
// pointer shown inverted and a click on a section sent to the MDI area as
// the Fonts command of that section.
class PLWindow : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int ScrollUnit = 24;
    static constexpr int PageWidthRange = 24;
    static constexpr int PageWidthStart = 8;

    explicit PLWindow(ViewSource source, QWidget* parent = nullptr);

    // Where a click's command goes (the Client); posted, not sent.
    void SetCommandTarget(QObject* target) { CommandTarget = target; }

    // Redraw the whole page at the next paint (erasing the background).
    void Invalidate();
    // Range 0..range scroll units, at position.
    void SetScroll(int range, int position);
    int ScrollRange() const;
    int ScrollPosition() const;

    const std::array<PageRect, FontSlotCount>& SectionRectangles() const { return Sections; }
    std::int16_t HighlightedSection = -1;

    // Shows no section inverted (until the pointer moves onto one again).
    void ClearHighlight();
    // Moves the page down as far as needed, up to the top, so that its
    // bottom edge is not above the window's.
    void ClampScroll();

    // Mouse handling, in viewport pixels.
    void EvMouseMove(QPoint point);
    void EvLButtonDown(QPoint point);

    ViewScaleResult CurrentScale() const;
    // How many times the page itself has been drawn.
    int RenderCount() const { return Renders; }
    // The next window to be sized draws its first page ahead, as the
    // program's first window does (for tests).
    static void DrawNextFirstPageAhead() { FirstPageAhead = true; }
    // The picture as last painted, highlight included.
    QImage Picture() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // A drawing of the page and what it was drawn from.
    struct Drawing {
        QSize Size; // device pixels
        qreal Ratio = 1;
        ViewScaleResult Scale;
        int Offset = 0;
        std::optional<FlyerRecord> Record;
        std::string OwnerName, OwnerCompany;
        QImage Page;
        SectionRects Rects{};
        bool SameInputs(const Drawing& other) const;
    };
    // What the page would be drawn from now.
    Drawing Inputs() const;
    // Draws it; touches nothing but the drawing, so any thread may.
    static void Draw(Drawing& drawing);
    void Adopt(Drawing drawing);
    void Render();
    QRect PixelRect(int section) const;
    void UpdateSection(int section);

    ViewSource Source;
    QObject* CommandTarget = nullptr;
    std::array<PageRect, FontSlotCount> Sections{};
    QImage Page; // the page as last drawn, without highlight
    bool RenderPending = true;
    int Renders = 0;
    // The program's first page, begun on a thread of its own once its
    // window has its size: it loads a dozen font engines while the window
    // system is still mapping the window and the frame is painted. Later
    // windows draw on the GUI thread, whose font engines are loaded by then.
    std::future<Drawing> Ahead;
    static inline bool FirstPageAhead = true; // GUI thread only
};

} // namespace porchlit
