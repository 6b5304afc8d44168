// Document windows and the commands of the MDI area.
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "flyer/settings.h"
#include "resources/commands.h"
#include "shell/window_layout.h"
#include "shell/window_list.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

using ClientTest = ShellTest;

// Sends menu commands to a running frame with Do and then reads the outcome from the child
// windows, their records, the menu actions and the view. A message box raised on the way is kept
// in Boxes, and its reply comes from Answers, so a test fills Answers before the command that will
// ask. Tests that need another frame or another settings file call Start again. Window numbering,
// closing, toggles, view modes, saved defaults and the menu bar are covered.
TEST_F(ClientTest, UntitledDocumentsAreNumberedFromZeroAndNumbersAreNeverReused) {
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    EXPECT_EQ(Captions(), (QStringList{"Document - 0", "Document - 1", "Document - 2"}));
    for (Child* child : MdiClient().Children()) {
        EXPECT_EQ(child->State.Untitled, 1);
        EXPECT_EQ(child->State.Dirty, 0);
        EXPECT_EQ(child->State.ViewMode, CM_VIEWPAGEWIDTH);
    }
    Do(CM_CLOSECHILDREN);
    EXPECT_TRUE(MdiClient().Children().isEmpty());
    // No window is open here, yet the next number is 3 and not 0: the counter outlives the windows
    // and does not follow how many are open.
    Do(CM_FILENEW);
    EXPECT_EQ(Captions(), QStringList{"Document - 3"});
}

// The new window takes its state from the one active at that moment: normal gives normal,
// maximised gives a maximised Document - 2, and restoring that one gives a normal window again.
TEST_F(ClientTest, NewWindowOpensMaximisedOnlyWhenTheActiveOneIs) {
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    EXPECT_FALSE(Active()->isMaximized());
    Active()->showMaximized();
    Do(CM_FILENEW);
    // Makes sure the new window is the active one. Otherwise the next check could pass on the
    // window maximised by hand above.
    ASSERT_EQ(Active()->windowTitle(), "Document - 2");
    EXPECT_TRUE(Active()->isMaximized());
    Active()->showNormal();
    Do(CM_FILENEW);
    EXPECT_FALSE(Active()->isMaximized());
}

TEST_F(ClientTest, TheFirstNewFlyerShowsItsWholeTitleOnCommonScreens) {
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
        // Starting again on each pass makes the flyer measured below the first one opened at this
        // size. The frame is resized and settled before the document is made, so the window opens
        // into an area of its final size.
        Start({});
        MainFrame().resize(FrameStartSize(screen));
        Settle();
        Do(CM_FILENEW);
        PLWindow* view = Active()->View();
        // repaint draws at once, where update would only queue a paint, so the section rectangles
        // are read after the page has been drawn.
        view->viewport()->repaint();
        EXPECT_GE(view->viewport()->width(), TitleViewWidth());
        // Holds the scroll at its starting place, so the title has to fit because the window is
        // large enough and not because the view was scrolled to it.
        EXPECT_EQ(view->ScrollPosition(), PLWindow::PageWidthStart) << "the scroll start stays";
        const PageRect title = view->SectionRectangles()[SlotTitle];
        // An empty rectangle at zero would meet both limits below without any title having been
        // drawn.
        ASSERT_FALSE(title.IsEmpty());
        EXPECT_GE(title.Top, 0) << "the title's top is in view";
        EXPECT_LE(title.Bottom, view->viewport()->height());
    }
}

// The file is written while the shell is running and no restart follows, so the defaults must be
// read when the document is made, not once at start.
TEST_F(ClientTest, NewDocumentTakesTheSettingsFileDefaults) {
    FlyerRecord defaults = BuiltinDefaults();
    SetText(defaults.Location, "12 Elm Street");
    ASSERT_TRUE(WriteSettings(defaults, Settings()));
    Do(CM_FILENEW);
    EXPECT_EQ(Text(Active()->Record.Location), "12 Elm Street");
}

TEST_F(ClientTest, OwnerNameAndCompanyComeFromTheSettingsFile) {
    EXPECT_EQ(MdiClient().OwnerName, "");
    {
        // The inner block closes the stream, and so flushes it, before Start reads the file.
        // Binary mode keeps the \r\n pairs exactly as written on every platform.
        std::ofstream ini(Settings(), std::ios::binary);
        // Two ways of writing a value: blanks around the equals sign are dropped in the first, and
        // the surrounding quotes are dropped in the second.
        ini << "[Owner]\r\nName = Pat Lender\r\nCompany=\"First Porch Mortgage\"\r\n";
    }
    Start({});
    EXPECT_EQ(MdiClient().OwnerName, "Pat Lender");
    EXPECT_EQ(MdiClient().OwnerCompany, "First Porch Mortgage");
}

TEST_F(ClientTest, DocumentWindowMenuCarriesTheSystemMenuHints) {
    Do(CM_FILENEW);
    QStringList tips;
    // Actions without a status tip, such as separators, are passed over. The checks below look for
    // three hints and allow others beside them.
    for (QAction* action : Active()->systemMenu()->actions())
        if (!action->statusTip().isEmpty())
            tips << action->statusTip();
    EXPECT_TRUE(tips.contains("Close this window"));
    EXPECT_TRUE(tips.contains("Restore this window to normal size"));
    EXPECT_TRUE(tips.contains("Collapse this window to an icon"));
}

TEST_F(ClientTest, ClosingAChangedDocumentAsksAndOnlyYesCloses) {
    struct Case {
        int Answer;
        bool Closed;
    };
    // No comes first and leaves its window open, so that pass has to tidy up before Yes is tried.
    for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
        Do(CM_FILENEW);
        Child* child = Active();
        // Copied now because the child may be gone once Yes has closed it. The owner check further
        // down compares the pointer without following it.
        const QString caption = child->windowTitle();
        child->State.Dirty = 1;
        Boxes.clear();
        Answers = {c.Answer};
        Do(CM_FILECLOSE);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "File has changed.\rAre you sure you want to close it?");
        EXPECT_EQ(Boxes[0].Caption, caption);
        EXPECT_EQ(Boxes[0].Owner, child);
        EXPECT_EQ(Boxes[0].Style, MB_YESNO | MB_ICONEXCLAMATION);
        EXPECT_EQ(MdiClient().Children().isEmpty(), c.Closed) << "answer " << c.Answer;
        if (!c.Closed) {
            EXPECT_EQ(Active(), child);
            EXPECT_EQ(child->State.Dirty, 1);
            // With the flag cleared the window closes without a question. Left open, it would make
            // the isEmpty check fail in the Yes pass.
            child->State.Dirty = 0;
            Do(CM_FILECLOSE);
        }
    }
}

TEST_F(ClientTest, UnchangedDocumentClosesWithoutAQuestion) {
    Do(CM_FILENEW);
    Do(CM_FILECLOSE);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(MdiClient().Children().isEmpty());
}

// The first window is unchanged and could close at once, but all three must survive the refusal of
// the second. The questions therefore have to be settled before any window is closed.
TEST_F(ClientTest, CloseAllClosesNothingWhenOneWindowRefuses) {
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    MdiClient().Children()[1]->State.Dirty = 1;
    Answers = {IDNO};
    Do(CM_CLOSECHILDREN);
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(MdiClient().Children().size(), 3);

    // Yes lets all go, and nobody is asked twice.
    Boxes.clear();
    // The refused attempt left the middle window marked as changed, so it asks once more here.
    Answers = {IDYES};
    Do(CM_CLOSECHILDREN);
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(MdiClient().Children().isEmpty());
}

TEST_F(ClientTest, IncludeTogglesAreLogicalNotAndAlwaysAChange) {
    Do(CM_FILENEW);
    Child* child = Active();
    struct Case {
        int Command;
        // A pointer to member lets one loop body read and write five different fields of the
        // record.
        std::uint16_t FlyerRecord::*Flag;
    };
    const Case cases[] = {{CM_INCLUDETITLE, &FlyerRecord::IncludeTitle},
                          {CM_INCLUDEREALTOR, &FlyerRecord::IncludeRealtor},
                          {CM_INCLUDEDISCLAIMER, &FlyerRecord::IncludeDisclaimer},
                          {CM_INCLUDESPECIAL, &FlyerRecord::IncludeSpecial},
                          {CM_INCLUDEFOOTNOTE, &FlyerRecord::IncludeFootnote}};
    for (const Case& c : cases) {
        // The values run 2, 0, 1. Flipping the lowest bit would give 3 instead of 0, so this start
        // value tells a logical not from a bitwise one.
        child->Record.*c.Flag = 2; // as a document file may hold it
        // Cleared for each flag, so that the check at the end of the pass speaks for this command
        // and not for an earlier one.
        child->State.Dirty = 0;
        // The flag was written straight into the record, past the commands, so the check marks
        // have to be refreshed by hand.
        MainFrame().UpdateCommands();
        EXPECT_TRUE(MainFrame().Action(c.Command)->isChecked()) << c.Command;
        Do(c.Command);
        EXPECT_EQ(child->Record.*c.Flag, 0) << c.Command;
        EXPECT_FALSE(MainFrame().Action(c.Command)->isChecked()) << c.Command;
        Do(c.Command);
        EXPECT_EQ(child->Record.*c.Flag, 1) << c.Command;
        EXPECT_TRUE(MainFrame().Action(c.Command)->isChecked()) << c.Command;
        EXPECT_EQ(child->State.Dirty, 1) << c.Command;
    }
}

// The flag ends where it began, but closing still asks: a change is noted when the command runs,
// not found by comparing values. A new document must hold 0 or 1 here, since 2 would come back as
// 1.
TEST_F(ClientTest, TitleToggledTwiceStillAsksOnClose) {
    Do(CM_FILENEW);
    const auto before = Active()->Record.IncludeTitle;
    Do(CM_INCLUDETITLE);
    Do(CM_INCLUDETITLE);
    EXPECT_EQ(Active()->Record.IncludeTitle, before);
    Answers = {IDNO};
    Do(CM_FILECLOSE);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(MdiClient().Children().size(), 1);
}

TEST_F(ClientTest, ViewCommandsSetModeScrollAndRepaintOnlyOnAChange) {
    Do(CM_FILENEW);
    Child* child = Active();
    PLWindow* view = child->View();
    EXPECT_EQ(view->ScrollRange(), 24);
    EXPECT_EQ(view->ScrollPosition(), 8);
    view->grab(); // paints
    const int renders = view->RenderCount();

    // Already Page Width: neither a repaint nor a scroll reset.
    view->SetScroll(24, 3);
    view->grab();
    const int afterScroll = view->RenderCount();
    // Shows that the count does rise after a real change, which gives the equality check below its
    // meaning.
    EXPECT_GT(afterScroll, renders);
    Do(CM_VIEWPAGEWIDTH);
    Do(CM_VIEWPAGEWIDTH);
    // grab paints the widget each time it is called. An unchanged count therefore means that the
    // page was not rendered afresh for this paint.
    view->grab();
    EXPECT_EQ(view->RenderCount(), afterScroll);
    EXPECT_EQ(view->ScrollPosition(), 3);

    Do(CM_VIEWWHOLEPAGE);
    EXPECT_EQ(child->State.ViewMode, CM_VIEWWHOLEPAGE);
    EXPECT_EQ(view->ScrollRange(), 0);
    EXPECT_EQ(view->ScrollPosition(), 0);
    EXPECT_TRUE(MainFrame().Action(CM_VIEWWHOLEPAGE)->isChecked());
    EXPECT_FALSE(MainFrame().Action(CM_VIEWPAGEWIDTH)->isChecked());
    view->grab();
    EXPECT_GT(view->RenderCount(), afterScroll);

    // Coming back from Whole Page is a real change of mode, so the scroll returns to 8 and not to
    // the 3 set earlier.
    Do(CM_VIEWPAGEWIDTH);
    EXPECT_EQ(view->ScrollRange(), 24);
    EXPECT_EQ(view->ScrollPosition(), 8);
    EXPECT_TRUE(MainFrame().Action(CM_VIEWPAGEWIDTH)->isChecked());
}

// The current record becomes the defaults for later documents. This is no save of the document
// itself, so its caption and its changed and untitled marks must stay as they were.
TEST_F(ClientTest, SaveIniFileWritesTheDefaultsAndLeavesTheWindowAlone) {
    Do(CM_FILENEW);
    Child* child = Active();
    SetText(child->Record.Price, "199000");
    child->State.Dirty = 1;
    Do(CM_FILESAVEINI);
    EXPECT_EQ(child->windowTitle(), "Document - 0");
    EXPECT_EQ(child->State.Dirty, 1);
    EXPECT_EQ(child->State.Untitled, 1);
    EXPECT_TRUE(Boxes.empty());
    // Starts zeroed, so the price can only have come from the file.
    FlyerRecord reread{};
    ReadSettings(reread, Settings());
    EXPECT_EQ(Text(reread.Price), "199000");
}

TEST_F(ClientTest, DocumentCommandsAreDisabledAndUncheckedWithoutADocument) {
    const int documentCommands[] = {
        CM_FILECLOSE,      CM_FILESAVE,          CM_FILESAVEAS,          CM_FILESAVEINI,         CM_FILEPRINTSETUP,
        CM_FILEPRINT,      CM_EDITPROPERTY,      CM_EDITLOANPROGRAMS,    CM_EDITSPECIALAD,       CM_INCLUDETITLE,
        CM_INCLUDEREALTOR, CM_INCLUDEDISCLAIMER, CM_INCLUDESPECIAL,      CM_INCLUDEFOOTNOTE,     CM_FONTTITLE,
        CM_FONTPROPERTY,   CM_FONTREALTOR,       CM_FONTTABLEROWHEADING, CM_FONTTABLECOLHEADING, CM_FONTTABLEVALUE,
        CM_FONTDISCLAIMER, CM_FONTBANKER,        CM_FONTSPECIAL,         CM_FONTFOOTNOTE,        CM_VIEWPAGEWIDTH,
        CM_VIEWWHOLEPAGE,  CM_CASCADECHILDREN,   CM_TILECHILDREN,        CM_TILECHILDRENHORIZ,   CM_ARRANGEICONS,
        CM_CLOSECHILDREN};
    const int alwaysOn[] = {CM_FILENEW,    CM_FILEOPEN,  CM_EXIT,     CM_HELPCONTENTS,
                            CM_HELPSEARCH, CM_HELPUSING, CM_HELPABOUT};
    // An ASSERT inside the lambda leaves just the lambda, and the test goes on with its next step.
    auto check = [&](bool withDocument) {
        for (int command : documentCommands) {
            QAction* action = MainFrame().Action(command);
            ASSERT_NE(action, nullptr) << command;
            EXPECT_EQ(action->isEnabled(), withDocument) << command;
            // With a document open, a check mark depends on that document's flags and view mode,
            // so marks are tested here only for the empty state.
            if (!withDocument) {
                EXPECT_FALSE(action->isChecked()) << command;
            }
        }
        for (int command : alwaysOn)
            EXPECT_TRUE(MainFrame().Action(command)->isEnabled()) << command;
    };
    check(false);
    Do(CM_FILENEW);
    check(true);
    EXPECT_TRUE(MainFrame().Action(CM_VIEWPAGEWIDTH)->isChecked());
    Do(CM_FILECLOSE);
    check(false);

    // A stale command with no document does nothing (printer setup needs none).
    for (int command : documentCommands)
        if (command != CM_FILEPRINTSETUP)
            MdiClient().Command(command);
    // The loop handed the commands straight to the MDI area, past the disabled actions, so each
    // handler has to cope with there being no active document.
    EXPECT_TRUE(MdiClient().Children().isEmpty());
    EXPECT_TRUE(Boxes.empty());
}

// Keeps the order of the menu bar and the ampersands, so a comparison covers the position and
// shortcut letter of each menu too.
QStringList MenuTitles(Frame& frame) {
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        titles << action->text();
    return titles;
}

TEST_F(ClientTest, FrameMenuWithoutDocumentsDocumentMenuWithThem) {
    const QStringList menu90{"&File", "&Help"};
    const QStringList menu100{"&File", "&Edit", "&Include", "F&onts", "&View", "&Window", "&Help"};
    EXPECT_EQ(MainFrame().CurrentMenuId(), 90);
    EXPECT_EQ(MenuTitles(MainFrame()), menu90);
    Do(CM_FILENEW);
    EXPECT_EQ(MainFrame().CurrentMenuId(), 100);
    EXPECT_EQ(MenuTitles(MainFrame()), menu100);
    // Closing one of two documents must not bring the short menu back; that waits for the last
    // one.
    Do(CM_FILENEW);
    Do(CM_FILECLOSE);
    EXPECT_EQ(MenuTitles(MainFrame()), menu100);
    // The last one closed from its own window frame.
    Active()->close();
    // The window was closed directly and not through Do, so pending events are run here before the
    // menu bar is read.
    Settle();
    EXPECT_EQ(MenuTitles(MainFrame()), menu90);
    EXPECT_FALSE(MainFrame().Action(CM_FILESAVE)->isEnabled());

    QMenu* file = MainFrame().Popup("&File");
    ASSERT_NE(file, nullptr);
    // Separators are written as "-" so that the grouping is compared as well. The doubled
    // ampersand in one item shows as a single one on screen.
    QStringList items;
    for (QAction* a : file->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"&New", "&Open...", "Open &Listing Sheet...", "-", "&Your Name && Company...", "-",
                                  "E&xit"}));
}

} // namespace
} // namespace porchlit::test
