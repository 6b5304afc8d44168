/*
 * Draws one flyer page into an image and shows that image in a scrolling view. A change of scroll
 * or size marks the page stale through Invalidate, and the next paint redraws it: Inputs copies
 * what the page depends on, Draw makes the image, and Adopt stores it with the section rectangles
 * in window pixels. Mouse moves and clicks are tested against those rectangles. The highlight is
 * inverted over the stored image at paint time, so moving it needs no new drawing. The first page
 * may be drawn ahead on another thread.
 */
#include "shell/pl_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <system_error>

#include "flyer/record_image.h"
#include "render/flyer_page.h"
#include "resources/commands.h"
#include "shell/command_event.h"

namespace porchlit {

namespace {

const QColor Background(192, 192, 192);

} // namespace

ViewScaleResult ViewScale(int width, int height, int lpx, int lpy, int viewMode) {
    if (lpx <= 0 || lpy <= 0)
        lpx = lpy = 96;
    // This is width / 8.5 in whole numbers, plus 1 so that a window of no size still gets a
    // positive scale. At 96 dpi both ways, 850 by 550 gives e = 101 and f0 = 51: Page Width
    // returns {101, 101} and Whole Page {51, 51}.
    int e = (2 * width) / 17 + 1;
    if (viewMode != ViewWholePage)
        return {e, (e * lpy) / lpx};
    const int f0 = height / 11 + 1;
    if (e < f0)
        return {e, (e * lpy) / lpx};
    e = (f0 * lpx) / lpy;
    return {e, f0};
}

PageMapping ViewMapping(ViewScaleResult scale, int scrollOffset) {
    return {scale.E, scale.F, QPoint(0, -scrollOffset)};
}

// Uses the same ViewMapping that Draw paints with, so the rectangles match the drawn sections at
// any scale and scroll.
PageRect PageToWindow(const PageRect& rect, ViewScaleResult scale, int scrollOffset) {
    if (rect.IsEmpty())
        return {};
    const PageMapping mapping = ViewMapping(scale, scrollOffset);
    const QPoint topLeft = PageToDevice(mapping, {rect.Left, rect.Top});
    const QPoint bottomRight = PageToDevice(mapping, {rect.Right, rect.Bottom});
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

int HitTest(const std::array<PageRect, FontSlotCount>& rects, int x, int y) {
    for (int i = 0; i < FontSlotCount; ++i) {
        const PageRect& r = rects[static_cast<std::size_t>(i)];
        // The half-open test gives a shared edge to one section: a rectangle from 10 to 20 holds
        // 10 to 19.
        if (!r.IsEmpty() && r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom)
            return i;
    }
    return -1;
}

PLWindow::PLWindow(ViewSource source, QWidget* parent) : QAbstractScrollArea(parent), Source(source) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One step is one scroll unit, which Inputs turns into 24 pixels; the start position of 8 thus
    // moves the page up by 192 pixels.
    verticalScrollBar()->setSingleStep(1);
    SetScroll(PageWidthRange, PageWidthStart);
    // Without tracking, moves arrive only while a button is held, and the section under the
    // pointer would not light up.
    viewport()->setMouseTracking(true);
    // Qt does not clear the viewport first, so paintEvent has to cover all of it; the background
    // fill in Draw sees to that.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette grey = viewport()->palette();
    grey.setColor(QPalette::Window, Background);
    viewport()->setPalette(grey);
    setMinimumSize(48, 48);
}

void PLWindow::Invalidate() {
    RenderPending = true;
    viewport()->update();
}

void PLWindow::SetScroll(int range, int position) {
    QScrollBar* bar = verticalScrollBar();
    // The range goes first, because the bar limits a value to the range it has at that moment.
    bar->setRange(0, std::max(0, range));
    bar->setValue(std::clamp(position, 0, std::max(0, range)));
}

int PLWindow::ScrollRange() const {
    return verticalScrollBar()->maximum();
}
int PLWindow::ScrollPosition() const {
    return verticalScrollBar()->value();
}

ViewScaleResult PLWindow::CurrentScale() const {
    const QSize size = viewport()->size();
    const int mode = Source.State ? Source.State->ViewMode : ViewPageWidth;
    return ViewScale(size.width(), size.height(), logicalDpiX(), logicalDpiY(), mode);
}

bool PLWindow::Drawing::SameInputs(const Drawing& other) const {
    if (Size != other.Size || Ratio != other.Ratio || Scale != other.Scale || Offset != other.Offset ||
        Record.has_value() != other.Record.has_value() || OwnerName != other.OwnerName ||
        OwnerCompany != other.OwnerCompany)
        return false;
    // The has_value test above ensures that other.Record is set whenever Record is.
    return !Record || ToImage(*Record) == ToImage(*other.Record);
}

// Copies the record and names instead of pointing at them, so edits made while another thread
// draws do not reach it, and SameInputs can detect them afterwards.
PLWindow::Drawing PLWindow::Inputs() const {
    Drawing drawing;
    drawing.Ratio = viewport()->devicePixelRatioF();
    // At least 1 by 1, since a painter cannot open on an empty image.
    drawing.Size = viewport()->size().expandedTo(QSize(1, 1)) * drawing.Ratio;
    drawing.Scale = CurrentScale();
    drawing.Offset = ScrollUnit * ScrollPosition();
    if (Source.Record)
        drawing.Record = *Source.Record;
    if (Source.OwnerName)
        drawing.OwnerName = *Source.OwnerName;
    if (Source.OwnerCompany)
        drawing.OwnerCompany = *Source.OwnerCompany;
    return drawing;
}

void PLWindow::Draw(Drawing& drawing) {
    drawing.Page = QImage(drawing.Size, QImage::Format_RGB32);
    drawing.Page.setDevicePixelRatio(drawing.Ratio);
    drawing.Page.fill(Background);
    QPainter painter(&drawing.Page);
    // An inch of e by f pixels, moved up by the scroll.
    ApplyPageMapping(painter, ViewMapping(drawing.Scale, drawing.Offset));
    // Width 0 makes a cosmetic pen, one pixel wide whatever the page mapping.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(0, 0, PageWidth, PageHeight));
    if (drawing.Record)
        drawing.Rects = RenderFlyer(painter, *drawing.Record, FlyerOwner{drawing.OwnerName, drawing.OwnerCompany});
}

void PLWindow::Adopt(Drawing drawing) {
    Page = std::move(drawing.Page);
    for (int i = 0; i < FontSlotCount; ++i)
        Sections[static_cast<std::size_t>(i)] =
            PageToWindow(drawing.Rects[static_cast<std::size_t>(i)], drawing.Scale, drawing.Offset);
    // The old index may no longer match what lies under the pointer; the next mouse move sets it
    // again.
    HighlightedSection = -1;
    RenderPending = false;
    ++Renders;
}

void PLWindow::Render() {
    Drawing drawing = Inputs();
    Draw(drawing);
    Adopt(std::move(drawing));
}

QRect PLWindow::PixelRect(int section) const {
    if (section < 0 || section >= FontSlotCount)
        return {};
    const PageRect& r = Sections[static_cast<std::size_t>(section)];
    // QRect counts its second corner as inside, hence the 1 taken off: Left 10 and Right 20 make
    // it 10 wide.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

void PLWindow::UpdateSection(int section) {
    const QRect r = PixelRect(section);
    if (!r.isEmpty())
        viewport()->update(r);
}

QImage PLWindow::Picture() const {
    QImage picture = Page;
    if (HighlightedSection >= 0 && !picture.isNull()) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(PixelRect(HighlightedSection), Qt::white);
    }
    return picture;
}

void PLWindow::paintEvent(QPaintEvent*) {
    // In device pixels, like Page, so a changed pixel ratio brings a redraw even when nothing was
    // invalidated.
    const QSize expected = viewport()->size() * viewport()->devicePixelRatioF();
    if (RenderPending || Page.size() != expected) {
        // get() waits for the thread to finish and empties the future, so later paints go to
        // Render.
        if (Ahead.valid()) {
            // Taken only if nothing it was drawn from has changed since.
            Drawing drawing = Ahead.get();
            if (drawing.SameInputs(Inputs()))
                Adopt(std::move(drawing));
            else
                Render();
        } else {
            Render();
        }
    }
    QPainter painter(viewport());
    painter.drawImage(0, 0, Page);
    if (HighlightedSection >= 0) {
        // Inverting the section's pixels; the page underneath stays as drawn.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(PixelRect(HighlightedSection), Qt::white);
    }
}

void PLWindow::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / ScrollUnit));
    // A window made smaller (a tile, a cascade) would otherwise show only
    // grey below a page scrolled for a larger one. (Not before it is first
    // shown: the scroll start is for the window's real size.)
    if (isVisible())
        ClampScroll();
    ClearHighlight();
    Invalidate();
    if (FirstPageAhead && Renders == 0) {
        FirstPageAhead = false;
        try {
            // Inputs() runs here on the GUI thread, after the scroll was clamped, and the worker
            // sees only that copy. A future from std::async waits in its destructor, so destroying
            // the window waits for the drawing to end.
            Ahead = std::async(std::launch::async, [drawing = Inputs()]() mutable {
                Draw(drawing);
                return drawing;
            });
        } catch (const std::system_error&) {
            // No thread to spare: the first paint draws it.
        }
    }
}

void PLWindow::ClampScroll() {
    const int pageBottom = PageToWindow({0, 0, PageWidth, PageHeight}, CurrentScale(), 0).Bottom;
    // Rounded down to whole units, so the page's bottom edge does not rise above the window's.
    // With that edge at 1111 and a height of 700, 411 / 24 gives 17 units, or 408 pixels, which
    // leaves it at 703. A page that fits gives 0.
    const int lowest = std::max(0, (pageBottom - viewport()->height()) / ScrollUnit);
    if (ScrollPosition() > lowest)
        verticalScrollBar()->setValue(lowest);
}

void PLWindow::ClearHighlight() {
    if (HighlightedSection < 0)
        return;
    // Must come before the reset, while the index still names the area to repaint.
    UpdateSection(HighlightedSection);
    HighlightedSection = -1;
}

bool PLWindow::event(QEvent* event) {
    // A dialog or box over the view has closed: the section the pointer
    // was on when it opened is no longer pointed at. (Qt's own repaints
    // leave the highlight alone, so it does not flicker while the pointer
    // rests on a section.)
    if (event->type() == QEvent::WindowUnblocked)
        ClearHighlight();
    return QAbstractScrollArea::event(event);
}

void PLWindow::keyPressEvent(QKeyEvent* event) {
    // Page Up and Page Down move by pages already; Home and End go to the ends.
    if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier) {
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        return;
    }
    if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PLWindow::scrollContentsBy(int, int) {
    // The pixels are not shifted: both the image and Sections depend on the offset, so the page is
    // drawn anew.
    Invalidate();
}

void PLWindow::EvMouseMove(QPoint point) {
    const int hit = HitTest(Sections, point.x(), point.y());
    // The section being left is repainted as well as the one entered. RenderPending is not set, so
    // moving the highlight does not itself redraw the page.
    if (HighlightedSection >= 0 && hit != HighlightedSection) {
        UpdateSection(HighlightedSection);
        HighlightedSection = -1;
    }
    if (hit >= 0 && hit != HighlightedSection) {
        HighlightedSection = static_cast<std::int16_t>(hit);
        UpdateSection(hit);
    }
}

void PLWindow::EvLButtonDown(QPoint point) {
    const int hit = HitTest(Sections, point.x(), point.y());
    // postEvent takes ownership of the event, and the command runs later from the event loop, not
    // inside this mouse press.
    if (hit >= 0 && CommandTarget)
        QCoreApplication::postEvent(CommandTarget, new CommandEvent(FontCommand(hit)));
}

void PLWindow::mouseMoveEvent(QMouseEvent* event) {
    EvMouseMove(event->position().toPoint());
}

void PLWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        EvLButtonDown(event->position().toPoint());
}

} // namespace porchlit
