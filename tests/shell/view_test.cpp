// The flyer view: scale, section rectangles, highlight and clicks.
#include <QImage>
#include <QTest>

#include <cstring>
#include <functional>
#include <string>

#include "resources/commands.h"
#include "shell/command_event.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

TEST(ViewScale, PixelsPerInchForEachMode) {
    struct Case {
        int W, H, Lpx, Lpy, Mode;
        ViewScaleResult Expected;
    };
    const Case cases[] = {
        {850, 600, 96, 96, ViewPageWidth, {101, 101}},
        {850, 600, 96, 96, ViewWholePage, {55, 55}}, // the height limits
        {600, 900, 96, 96, ViewWholePage, {71, 71}}, // the width limits
        {600, 900, 96, 96, ViewPageWidth, {71, 71}},
        {850, 600, 96, 72, ViewPageWidth, {101, 75}}, // non-square pixels
        {850, 600, 96, 72, ViewWholePage, {73, 55}},
        {0, 0, 96, 96, ViewWholePage, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewScale(c.W, c.H, c.Lpx, c.Lpy, c.Mode), c.Expected)
            << c.W << "x" << c.H << " at " << c.Lpx << "/" << c.Lpy << " mode " << c.Mode;
}

TEST(ViewScale, PageRectanglesBecomeWindowPixelsWithTheScroll) {
    const PageRect title{720, 2880, 11520, 4320};
    EXPECT_EQ(PageToWindow(title, {101, 101}, 0), (PageRect{51, 202, 808, 303}));
    EXPECT_EQ(PageToWindow(title, {101, 101}, 192), (PageRect{51, 10, 808, 111}));
    EXPECT_TRUE(PageToWindow(PageRect{}, {101, 101}, 192).IsEmpty());
}

TEST(ViewScale, HitTestTakesTheFirstSectionLeftTopInclusive) {
    std::array<PageRect, FontSlotCount> rects{};
    rects[4] = {10, 10, 20, 20};
    rects[5] = {10, 10, 30, 30}; // overlaps 4: 4 wins
    struct Case {
        int X, Y, Section;
    };
    for (const Case c :
         {Case{10, 10, 4}, Case{19, 19, 4}, Case{20, 19, 5}, Case{29, 29, 5}, Case{30, 29, -1}, Case{9, 10, -1}})
        EXPECT_EQ(HitTest(rects, c.X, c.Y), c.Section) << c.X << "," << c.Y;
}

// A window's first page is drawn on a thread of its own as soon as the
// window has its size, and taken by the first paint.
struct ViewInputs {
    FlyerRecord Record = BuiltinDefaults();
    DocumentState State;
    std::string Name = "Pat Owner", Company = "Owner Realty";
    ViewSource Source() { return {&Record, &State, &Name, &Company}; }
};

TEST(FirstDrawing, IsThePageThatAPaintOfItsOwnDraws) {
    ViewInputs inputs;
    PLWindow::DrawNextFirstPageAhead();
    PLWindow view(inputs.Source());
    view.resize(520, 640);
    view.grab(); // sized, then painted at once
    const QImage first = view.Picture();
    EXPECT_EQ(view.RenderCount(), 1); // the page drawn ahead, not drawn again
    view.Invalidate();
    view.grab();
    EXPECT_EQ(view.RenderCount(), 2);
    EXPECT_EQ(view.Picture(), first);
    EXPECT_FALSE(view.SectionRectangles()[0].IsEmpty());
}

TEST(FirstDrawing, IsNotTakenWhenTheFlyerChangedMeanwhile) {
    // Each change comes after the window has its size (and the drawing
    // ahead has begun) and before its first paint.
    const std::function<void(ViewInputs&)> changes[] = {
        [](ViewInputs& f) { std::strcpy(f.Record.Location, "12 Other Lane"); },
        [](ViewInputs& f) { f.Name = "Someone Else"; },
        [](ViewInputs& f) { f.State.ViewMode = ViewWholePage; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        ViewInputs before, after;
        changes[i](after);
        PLWindow expected(after.Source()); // drawn on this thread
        expected.resize(520, 640);
        expected.show();
        expected.grab();

        PLWindow::DrawNextFirstPageAhead();
        PLWindow view(before.Source());
        view.resize(520, 640);
        QCoreApplication::sendPostedEvents(); // nothing is painted yet
        view.show();                          // sized: the drawing ahead begins
        changes[i](before);
        view.grab();
        EXPECT_EQ(view.Picture().size(), expected.Picture().size()) << "change " << i;
        EXPECT_TRUE(view.Picture() == expected.Picture()) << "change " << i;
    }
}

// Records the commands posted to the Client and keeps them from running.
class PostedCommands : public QObject {
public:
    std::vector<int> Ids;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != CommandEvent::EventType())
            return false;
        Ids.push_back(static_cast<CommandEvent*>(event)->Id);
        return true;
    }
};

class ViewTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Do(CM_FILENEW);
        Child* child = Active();
        child->setGeometry(0, 0, 700, 700);
        Do(CM_VIEWWHOLEPAGE); // everything in view
        View = child->View();
        View->grab();
    }
    static QPoint Centre(const PageRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    const PageRect& Section(int i) const { return View->SectionRectangles()[static_cast<std::size_t>(i)]; }

    PLWindow* View = nullptr;
};

TEST_F(ViewTest, PaintKeepsTheSectionsInWindowPixels) {
    const ViewScaleResult scale = View->CurrentScale();
    const QSize size = View->viewport()->size();
    EXPECT_EQ(scale, ViewScale(size.width(), size.height(), View->logicalDpiX(), View->logicalDpiY(), ViewWholePage));
    for (int i = 0; i < FontSlotCount; ++i) {
        const PageRect& r = Section(i);
        if (r.IsEmpty())
            continue;
        EXPECT_GE(r.Left, 0) << i;
        EXPECT_LE(r.Right, 8.5 * scale.E + 1) << i;
        EXPECT_LE(r.Bottom, 11 * scale.F + 1) << i;
    }
    EXPECT_FALSE(Section(SlotTableValue).IsEmpty());
    EXPECT_FALSE(Section(SlotFootnote).IsEmpty());

    // The sheet is white with a black border on grey.
    const QImage picture = View->grab().toImage();
    EXPECT_EQ(picture.pixelColor(scale.E * 17 / 2 + 10, 10), QColor(192, 192, 192)); // right of the page
    EXPECT_EQ(picture.pixelColor(0, 5), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(ViewTest, HighlightFollowsThePointerOneSectionAtATime) {
    const QImage plain = View->grab().toImage();
    const QPoint inValues = Centre(Section(SlotTableValue));
    const QPoint inHeadings = Centre(Section(SlotTableColHeading));
    ASSERT_EQ(HitTest(View->SectionRectangles(), inHeadings.x(), inHeadings.y()), SlotTableColHeading);

    View->EvMouseMove(inValues);
    EXPECT_EQ(View->HighlightedSection, SlotTableValue);
    QImage shown = View->grab().toImage();
    const QColor before = plain.pixelColor(inValues), after = shown.pixelColor(inValues);
    EXPECT_EQ(after.red(), 255 - before.red());
    EXPECT_EQ(after.blue(), 255 - before.blue());

    View->EvMouseMove(inHeadings);
    EXPECT_EQ(View->HighlightedSection, SlotTableColHeading);
    shown = View->grab().toImage();
    EXPECT_EQ(shown.pixelColor(inValues), plain.pixelColor(inValues)); // restored
    EXPECT_NE(shown.pixelColor(inHeadings), plain.pixelColor(inHeadings));

    View->EvMouseMove(inHeadings + QPoint(1, 0)); // within the same section: nothing changes
    EXPECT_EQ(View->HighlightedSection, SlotTableColHeading);

    const QPoint margin(2, inValues.y()); // left of every section
    ASSERT_EQ(HitTest(View->SectionRectangles(), margin.x(), margin.y()), -1);
    View->EvMouseMove(margin);
    EXPECT_EQ(View->HighlightedSection, -1);
    EXPECT_EQ(View->grab().toImage(), plain);

    // Every repaint of the page clears the highlight.
    View->EvMouseMove(inValues);
    View->Invalidate();
    View->grab();
    EXPECT_EQ(View->HighlightedSection, -1);
}

TEST_F(ViewTest, ClickPostsTheFontsCommandOfTheSection) {
    PostedCommands posted;
    MdiClient().installEventFilter(&posted);
    View->EvLButtonDown(Centre(Section(SlotTableValue)));
    View->EvLButtonDown(Centre(Section(SlotFootnote)));
    View->EvLButtonDown(QPoint(2, 2));                                                          // blank page
    View->EvLButtonDown(QPoint(View->viewport()->width() - 1, View->viewport()->height() - 1)); // grey
    EXPECT_TRUE(posted.Ids.empty());                                                            // posted, not sent
    Settle();
    EXPECT_EQ(posted.Ids, (std::vector<int>{145, 149}));
    MdiClient().removeEventFilter(&posted);
}

TEST_F(ViewTest, SectionNotDrawnCanBeNeitherHighlightedNorClicked) {
    const QPoint inTitle = Centre(Section(SlotTitle));
    ASSERT_FALSE(Section(SlotTitle).IsEmpty());
    Do(CM_INCLUDETITLE);
    View->grab();
    EXPECT_TRUE(Section(SlotTitle).IsEmpty());
    View->EvMouseMove(inTitle);
    EXPECT_NE(View->HighlightedSection, SlotTitle);
    PostedCommands posted;
    MdiClient().installEventFilter(&posted);
    View->EvLButtonDown(inTitle);
    Settle();
    EXPECT_TRUE(std::find(posted.Ids.begin(), posted.Ids.end(), 140) == posted.Ids.end());
    MdiClient().removeEventFilter(&posted);
}

TEST_F(ViewTest, ResizeRepaintsAtTheNewScale) {
    const ViewScaleResult before = View->CurrentScale();
    const PageRect values = Section(SlotTableValue);
    const int renders = View->RenderCount();
    Active()->resize(400, 400);
    View->grab();
    EXPECT_GT(View->RenderCount(), renders);
    const ViewScaleResult after = View->CurrentScale();
    EXPECT_LT(after.E, before.E);
    EXPECT_LT(Section(SlotTableValue).Right, values.Right);
}

TEST_F(ViewTest, PageWidthStartsScrolledDownEightSteps) {
    Do(CM_VIEWPAGEWIDTH);
    View->grab();
    const ViewScaleResult scale = View->CurrentScale();
    // The title's top edge, 2 inches down the page, moved up by 8 x 24 pixels.
    EXPECT_NEAR(Section(SlotTitle).Top, 2 * scale.F - 192, 1);
}

// The page's bottom edge in window pixels, as the view shows it now.
int PageBottom(PLWindow& view) {
    return PageToWindow({0, 0, PageWidth, PageHeight}, view.CurrentScale(),
                        PLWindow::ScrollUnit * view.ScrollPosition())
        .Bottom;
}

TEST_F(ViewTest, NoViewIsLeftScrolledIntoNothing) {
    // One window scrolled to the bottom, a second one, then Tile Vertical:
    // two narrow windows, where a scroll of 576 pixels would show grey only.
    Do(CM_VIEWPAGEWIDTH);
    View->SetScroll(PLWindow::PageWidthRange, PLWindow::PageWidthRange);
    Do(CM_FILENEW);
    for (const int arrange : {CM_TILECHILDREN, CM_CASCADECHILDREN, CM_TILECHILDRENHORIZ}) {
        Do(arrange);
        for (Child* child : MdiClient().Children()) {
            PLWindow& view = *child->View();
            SCOPED_TRACE(testing::Message() << arrange << " " << child->windowTitle().toStdString());
            EXPECT_EQ(view.ScrollRange(), PLWindow::PageWidthRange) << "the range stays";
            EXPECT_TRUE(view.ScrollPosition() == 0 || PageBottom(view) >= view.viewport()->height())
                << "position " << view.ScrollPosition() << ", page bottom " << PageBottom(view);
        }
    }
    // The first one had to move: it was at the bottom of a page too short for it.
    EXPECT_LT(View->ScrollPosition(), PLWindow::PageWidthRange);

    // A page taller than the window plus its scroll keeps its position.
    Child* tall = MdiClient().Children()[0];
    tall->setGeometry(0, 0, 900, 400);
    tall->View()->SetScroll(PLWindow::PageWidthRange, 10);
    tall->resize(880, 380);
    Settle();
    EXPECT_EQ(tall->View()->ScrollPosition(), 10);
}

TEST_F(ViewTest, AClampedViewStopsWhereThePageStillReachesItsBottom) {
    // A page a few positions taller than its view, scrolled to the end: it
    // comes back just so far that its bottom edge still reaches the view's
    // bottom, and one position more would leave grey there.
    Do(CM_VIEWPAGEWIDTH);
    for (const QSize size : {QSize(600, 500), QSize(520, 470), QSize(640, 610)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        View->SetScroll(PLWindow::PageWidthRange, PLWindow::PageWidthRange);
        Active()->resize(size);
        Settle();
        const int height = View->viewport()->height();
        const int spare = PageToWindow({0, 0, PageWidth, PageHeight}, View->CurrentScale(), 0).Bottom - height;
        ASSERT_GT(spare, 0);
        ASSERT_LT(spare, PLWindow::ScrollUnit * PLWindow::PageWidthRange) << "a size the clamp has to move";
        EXPECT_GE(PageBottom(*View), height);
        EXPECT_LT(PageBottom(*View) - PLWindow::ScrollUnit, height);
    }
}

TEST_F(ViewTest, HomeAndEndScrollToTheEnds) {
    Do(CM_VIEWPAGEWIDTH);
    View->setFocus();
    QTest::keyClick(View, Qt::Key_End);
    EXPECT_EQ(View->ScrollPosition(), PLWindow::PageWidthRange);
    QTest::keyClick(View, Qt::Key_Home);
    EXPECT_EQ(View->ScrollPosition(), 0);
    QTest::keyClick(View, Qt::Key_PageDown);
    EXPECT_GT(View->ScrollPosition(), 0) << "Page Down still moves by a page";
    Do(CM_VIEWWHOLEPAGE);
    QTest::keyClick(View, Qt::Key_End);
    EXPECT_EQ(View->ScrollPosition(), 0) << "nothing to scroll in Whole Page";
}

TEST_F(ViewTest, AClosedDialogPrintOrResizeLeavesNoSectionInverted) {
    const QImage plain = View->grab().toImage();
    const QPoint inBanker = Centre(Section(SlotBanker));
    struct Case {
        const char* What;
        std::function<void()> Do;
    } cases[] = {
        // A click on the section opens its font chooser; Cancel there.
        {"font chooser cancelled",
         [&] {
             View->EvLButtonDown(inBanker);
             Settle();
         }},
        {"editing dialog cancelled", [&] { Do(CM_EDITPROPERTY); }},
        {"print cancelled", [&] { Do(CM_FILEPRINT); }},
        {"resize",
         [&] {
             Active()->resize(Active()->size() + QSize(1, 0));
             Settle();
         }},
    };
    for (const Case& c : cases) {
        View->EvMouseMove(inBanker);
        ASSERT_EQ(View->HighlightedSection, SlotBanker) << c.What;
        c.Do();
        View->grab();
        EXPECT_EQ(View->HighlightedSection, -1) << c.What;
        if (std::string(c.What) != "resize") {
            EXPECT_EQ(View->grab().toImage(), plain) << c.What;
        }
    }
    EXPECT_GE(Ui.Runs("porchlit::FontChooserDialog"), 1);
    EXPECT_GE(Ui.Runs("QPrintDialog"), 1);
}

TEST_F(ViewTest, RepaintsOfTheirOwnLeaveTheHighlightWhileThePointerRests) {
    const QPoint inValues = Centre(Section(SlotTableValue));
    View->EvMouseMove(inValues);
    const int renders = View->RenderCount();
    View->viewport()->repaint(); // an expose, as when a window over it moves away
    View->viewport()->update();
    Settle();
    View->grab();
    EXPECT_EQ(View->RenderCount(), renders);
    EXPECT_EQ(View->HighlightedSection, SlotTableValue);
}

} // namespace
} // namespace porchlit::test
