// The application: help, About, hints, the tool bar and the end of a run.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include "resources/commands.h"
#include "resources/images.h"
#include "shell/about_dialog.h"
#include "shell/help_viewer.h"
#include "shell/printer_check.h"
#include "shell/window_layout.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

using AppTest = ShellTest;

// The defaulted comparison lets a whole vector of calls be checked at once, so the order and the
// number of requests count as well as their contents.
struct HelpCall {
    unsigned Command;
    unsigned long Data;
    friend bool operator==(const HelpCall&, const HelpCall&) = default;
};

// A recorder stands in for the help viewer. HelpUsed follows the answer to the latest request, not
// whether some earlier one succeeded.
TEST_F(AppTest, HelpMenuAsksTheViewerAndKeepsItsAnswer) {
    std::vector<HelpCall> calls;
    bool accept = true;
    // accept is captured by reference, so setting it to false further down changes the answer
    // without a new engine.
    Application().HelpEngine = [&](unsigned command, unsigned long data) {
        calls.push_back({command, data});
        return accept;
    };
    Do(CM_HELPCONTENTS);
    Do(CM_HELPSEARCH);
    Do(CM_HELPUSING);
    EXPECT_EQ(calls, (std::vector<HelpCall>{{HELP_INDEX, 0}, {HELP_PARTIALKEY, 0}, {HELP_HELPONHELP, 0}}));
    EXPECT_EQ(Application().HelpUsed, 1);
    accept = false;
    Do(CM_HELPCONTENTS);
    EXPECT_EQ(Application().HelpUsed, 0); // a failed request clears it
}

// HelpUsed after the last request decides whether HELP_QUIT is sent. In the second case the first
// request sets it and the refused HELP_INDEX clears it again, so the exit must send no quit.
TEST_F(AppTest, HelpViewerIsToldToQuitAtExitOnlyWhenHelpWasUsed) {
    struct Case {
        bool LastRequestAccepted;
        bool QuitSent;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        // Each case ends with the frame closed, so the next one needs a fresh start and a new
        // engine.
        Start({});
        std::vector<HelpCall> calls;
        Application().HelpEngine = [&](unsigned command, unsigned long data) {
            calls.push_back({command, data});
            // The call is recorded before this line, so size() is 1 during the first request and
            // that one is accepted in both cases. The second, with size() at 2, gets the case's
            // own answer.
            return command == HELP_QUIT || c.LastRequestAccepted || calls.size() == 1;
        };
        Application().ShowHelp(HELP_CONTEXT, 2); // accepted
        Application().ShowHelp(HELP_INDEX, 0);   // accepted or not
        // Drops the two requests above, so that what is left afterwards came from the exit.
        calls.clear();
        Do(CM_EXIT);
        EXPECT_FALSE(MainFrame().isVisible());
        // empty() has to be tested first: back() on an empty vector is undefined, and the second
        // case may well leave it empty.
        EXPECT_EQ(!calls.empty() && calls.back() == (HelpCall{HELP_QUIT, 0}), c.QuitSent);
    }
}

// Help has been used, so an exit that went through would send HELP_QUIT. The dirty document and
// the IDNO answer stop it: the frame stays visible, the child window stays open and the engine
// hears nothing.
TEST_F(AppTest, ExitIsRefusedWhileADocumentRefusesToClose) {
    std::vector<HelpCall> calls;
    Application().HelpEngine = [&](unsigned command, unsigned long data) {
        calls.push_back({command, data});
        return true;
    };
    Application().ShowHelp(HELP_INDEX, 0);
    calls.clear();
    Do(CM_FILENEW);
    Active()->State.Dirty = 1;
    // Has to be in place before CM_EXIT, because the question comes up while that command runs.
    Answers = {IDNO};
    Do(CM_EXIT);
    EXPECT_TRUE(MainFrame().isVisible());
    EXPECT_EQ(MdiClient().Children().size(), 1);
    EXPECT_TRUE(calls.empty()); // the viewer stays
}

// This test leaves HelpEngine alone, so ShowHelp reaches the real viewer and the topics can be
// read from it.
TEST_F(AppTest, HelpViewerShowsContextTopicsAndFailsWhenItCannot) {
    HelpViewer* viewer = Application().Viewer();
    struct Case {
        unsigned Command;
        unsigned long Data;
        bool Ok;
        const char* Topic;
    };
    // The order of the rows matters. Context 99 fails and must leave the topic of the row before
    // it, \"special\", on show; the last row leaves the window title that is checked after the
    // loop.
    const Case cases[] = {{HELP_CONTEXT, 2, true, "loans"},   {HELP_CONTEXT, 1, true, "property"},
                          {HELP_CONTEXT, 3, true, "special"}, {HELP_CONTEXT, 99, false, "special"},
                          {HELP_INDEX, 0, true, "contents"},  {HELP_HELPONHELP, 0, true, "howtouse"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Application().ShowHelp(c.Command, c.Data), c.Ok) << c.Command << " " << c.Data;
        EXPECT_EQ(Application().HelpUsed, c.Ok ? 1 : 0);
        EXPECT_EQ(viewer->CurrentTopic(), c.Topic) << c.Command << " " << c.Data;
    }
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->windowTitle().contains("How to Use Help"));

    EXPECT_TRUE(Application().ShowHelp(HELP_PARTIALKEY, 0));
    ASSERT_NE(viewer->SearchWindow(), nullptr);
    EXPECT_TRUE(viewer->SearchWindow()->isVisible());
    // The match ignores letter case: \"fro\" finds \"Front-end ratio\". Its one topic is titled
    // \"Loan Program Costs\", and GoTo then takes the viewer to \"loans\".
    viewer->SearchWindow()->SetPartialKey("fro");
    EXPECT_EQ(viewer->SearchWindow()->SelectedKeyword(), "Front-end ratio");
    EXPECT_EQ(viewer->SearchWindow()->TopicTitles(), QStringList{"Loan Program Costs"});
    EXPECT_TRUE(viewer->SearchWindow()->GoTo());
    EXPECT_EQ(viewer->CurrentTopic(), "loans");

    // Quitting counts as an accepted request, and it hides the window; the viewer object itself is
    // still there to be asked.
    EXPECT_TRUE(viewer->Request(HELP_QUIT, 0));
    EXPECT_FALSE(viewer->isVisible());

    // A second viewer, made for a help file that this test does not create. Each kind of request
    // must be refused and must not bring up an empty window.
    HelpViewer missing(Dir.filePath("nowhere.hlp"));
    for (unsigned command : {HELP_CONTEXT, HELP_INDEX, HELP_HELPONHELP, HELP_PARTIALKEY})
        EXPECT_FALSE(missing.Request(command, 1)) << command;
    EXPECT_FALSE(missing.isVisible());
}

TEST_F(AppTest, HelpSearchAndViewerKeysWorkAsTyped) {
    ASSERT_TRUE(Application().ShowHelp(HELP_PARTIALKEY, 0));
    HelpViewer* viewer = Application().Viewer();
    HelpSearch* search = viewer->SearchWindow();
    ASSERT_NE(search, nullptr);
    // setFocus gives a widget the keyboard focus only inside the active window, so the search is
    // made active before keys are sent.
    QApplication::setActiveWindow(search);
    auto* box = search->findChild<QLineEdit*>();
    auto* keywords = search->findChild<QListWidget*>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(keywords, nullptr);
    // The first keyword stands in the box, selected: typing replaces it.
    EXPECT_FALSE(box->text().isEmpty());
    // The selection covers the whole text, so the typed \"fha\" replaces the first keyword instead
    // of being added to it.
    EXPECT_EQ(box->selectedText(), box->text());
    QTest::keyClicks(box, QStringLiteral("fha"));
    EXPECT_EQ(box->text(), "fha");

    // Enter in the box, then in the keyword list, shows the topics and
    // leaves the search open.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(search->isVisible());
    // Compared in lower case because the list keeps the keyword's own capitals, whatever was
    // typed.
    EXPECT_EQ(search->SelectedKeyword().left(3).toLower(), "fha");
    EXPECT_FALSE(search->TopicTitles().isEmpty());
    keywords->setFocus();
    QTest::keyClick(keywords, Qt::Key_Down);
    // Kept so that the checks after Return can tell that the key left the selection where Down had
    // put it.
    const QString next = search->SelectedKeyword();
    QTest::keyClick(keywords, Qt::Key_Return);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->SelectedKeyword(), next);
    EXPECT_EQ(viewer->CurrentTopic(), "contents") << "no topic was gone to";

    // Esc closes the search, then the help window.
    QTest::keyClick(keywords, Qt::Key_Escape);
    EXPECT_FALSE(search->isVisible());
    EXPECT_TRUE(viewer->isVisible());
    QApplication::setActiveWindow(viewer);
    // A key press goes to the widget with the focus, as it would from a keyboard, and one that
    // widget ignores passes up to its parents. With no focus widget the window gets it directly.
    QWidget* inViewer = viewer->focusWidget() ? viewer->focusWidget() : viewer;
    QTest::keyClick(inViewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

// Builds an App by hand and calls its start-up steps one at a time, so that PrinterWatcher can be
// looked at between InitInstance and the first paint.
TEST_F(AppTest, TheDefaultPrinterIsAskedForOnlyAfterTheFirstPaint) {
    // The fixture's own program is let go before a second App is made.
    Program.reset();
    AppOptions options;
    options.SettingsFile = Settings();
    options.Ui = &Ui;
    // A writable array, because argv holds char* and a string literal does not convert to that.
    // The null pointer ends argv as it does for main.
    char name[] = "porchlit";
    char* argv[] = {name, nullptr};
    App app(1, argv, options);
    app.InitMainWindow();
    app.InitInstance();
    EXPECT_EQ(app.PrinterWatcher, nullptr) << "not before the window has painted";
    // repaint() paints at once instead of queueing an update. The watcher is looked for after
    // Settle(), so it need not exist the moment the paint ends.
    app.MainWindow()->repaint();
    Settle();
    EXPECT_NE(app.PrinterWatcher, nullptr);
}

TEST_F(AppTest, TheFrameStartsAtItsStartSizeInTheMiddleOfTheScreen) {
    Start({}, true);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    // QRect::right() is left + width - 1 in both rectangles, so the odd pixel cancels out. With
    // 1000 pixels available from 0 and a frame 801 wide at 99, the gaps are 99 and 999 - 899 =
    // 100, one apart.
    const QRect frame = MainFrame().geometry();
    EXPECT_EQ(frame.size(), FrameStartSize(available.size()));
    // As much room at one side as at the other; a pixel apart when the room is odd.
    EXPECT_LE(std::abs((frame.left() - available.left()) - (available.right() - frame.right())), 1);
    EXPECT_LE(std::abs((frame.top() - available.top()) - (available.bottom() - frame.bottom())), 1);
}

TEST_F(AppTest, AnAmpersandInACaptionIsListedAsItself) {
    Do(CM_FILENEW);
    MdiClient().ActiveChild()->setWindowTitle(QStringLiteral("Smith & Sons.plt"));
    QMenu* window = MainFrame().Popup(QStringLiteral("&Window"));
    ASSERT_NE(window, nullptr);
    // The window list is brought up to date when the menu is about to show. Emitting the signal by
    // hand does that without opening a popup.
    emit window->aboutToShow();
    QStringList entries;
    for (QAction* a : window->actions())
        if (a->data().toInt() == CM_FIRSTWINDOW)
            entries << a->text();
    emit window->aboutToHide();
    // "&&" shows one ampersand; a lone one would underline the space after it.
    EXPECT_EQ(entries, QStringList{QStringLiteral("&1 Smith && Sons.plt")});
}

// The dialog runs inside the command, so its handler is registered beforehand. A failed ASSERT
// leaves only the handler, not the test; okCloses then stays false and the last check fails too.
TEST_F(AppTest, AboutCommandOpensTheAboutBoxOwnedByTheFrame) {
    bool okCloses = false;
    Ui.On<AboutDialog>([&](AboutDialog& about) {
        auto* ok = about.findChild<QPushButton*>();
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        okCloses = !about.isVisible() && about.result() == QDialog::Accepted;
    });
    Do(CM_HELPABOUT);
    // An ASSERT, since the lines below read Dialogs[0].
    ASSERT_EQ(Ui.Runs("porchlit::AboutDialog"), 1);
    EXPECT_EQ(Ui.Dialogs[0].Owner, &MainFrame());
    EXPECT_EQ(Ui.Dialogs[0].Title, "About Porchlit");
    EXPECT_TRUE(okCloses);
}

TEST_F(AppTest, AboutBoxShowsTheVersionInYellowBesideTheLogo) {
    AboutDialog about(&MainFrame());
    EXPECT_EQ(about.windowTitle(), "About Porchlit");
    EXPECT_EQ(AboutDialog::Line(0), "Porchlit - Version " PORCHLIT_VERSION);
    EXPECT_EQ(about.size(), about.DialogUnits(208, 110));
    const QImage shot = about.grab().toImage();
    EXPECT_EQ(shot.pixelColor(about.width() - 3, 3), QColor(Qt::black));
    // The logo at (10, 10): its sky is not the box's black.
    EXPECT_NE(shot.pixelColor(12, 12), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(9, 9), QColor(Qt::black));
    // Counts pixels of pure yellow in the band where the first line of text stands. Smoothed
    // letter edges blend with the black and are not counted, so the test asks for more than 20 and
    // not for an exact picture. The width is clamped to keep the reads inside the image.
    int yellow = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 158; x < std::min(shot.width(), 330); ++x)
            yellow += shot.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_GT(yellow, 20);
    auto* ok = about.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    // DialogUnits returns a size, so its width and height serve as the x and y of the button's
    // corner.
    EXPECT_EQ(ok->geometry().topLeft(),
              QPoint(about.DialogUnits(106, 94).width(), about.DialogUnits(106, 94).height()));
}

TEST_F(AppTest, ToolBarHasItsFourteenGadgetsFollowingTheMenuRules) {
    QToolBar* tools = MainFrame().ToolBar();
    const QList<QAction*> gadgets = tools->actions();
    ASSERT_EQ(gadgets.size(), 14);
    // The command numbers from left to right, with 0 for a gap: ten buttons and four gaps of 6
    // pixels make the fourteen.
    const int layout[] = {101, 102, 104, 0, 108, 0, 120, 121, 122, 0, 160, 161, 0, 170};
    for (int i = 0; i < 14; ++i) {
        if (layout[i] == 0) {
            EXPECT_EQ(tools->widgetForAction(gadgets[i])->width(), 6) << i;
            continue;
        }
        // The same QAction object serves the menu and the tool bar, which is why a button is
        // enabled and checked together with its menu item.
        EXPECT_EQ(gadgets[i], MainFrame().Action(layout[i])) << i;
        EXPECT_FALSE(gadgets[i]->icon().isNull()) << i;
    }
    auto button = [&](int command) {
        return qobject_cast<QToolButton*>(tools->widgetForAction(MainFrame().Action(command)));
    };
    EXPECT_TRUE(button(101)->isEnabled());
    EXPECT_FALSE(button(104)->isEnabled());
    // A disabled button shows its glyph greyed, not as when enabled.
    const QIcon percent = button(121)->icon();
    EXPECT_NE(percent.pixmap(20, QIcon::Disabled).toImage(), percent.pixmap(20, QIcon::Normal).toImage());
    // Both images are brought to one format first, because QImage treats images of different
    // formats as unequal even when they look the same.
    EXPECT_EQ(percent.pixmap(20, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              DisabledGlyph(LoadBitmap(121)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_FALSE(button(160)->isChecked());
    Do(CM_FILENEW);
    EXPECT_TRUE(button(104)->isEnabled());
    EXPECT_TRUE(button(160)->isChecked());
    EXPECT_FALSE(button(161)->isChecked());
    // The two view buttons exclude each other. A new document starts with 160 checked; clicking
    // 161 changes the document's ViewMode, and both buttons must then follow that mode.
    button(161)->click();
    Settle();
    EXPECT_EQ(Active()->State.ViewMode, CM_VIEWWHOLEPAGE);
    EXPECT_TRUE(button(161)->isChecked());
    EXPECT_FALSE(button(160)->isChecked());
}

TEST_F(AppTest, StatusBarShowsHintsOfItemsPopupsAndButtons) {
    Do(CM_FILENEW);
    QMenu* file = MainFrame().Popup("&File");
    ASSERT_NE(file, nullptr);
    // Over the empty MDI area, so nothing under the pointer has a hint of its own.
    file->popup(MdiClient().viewport()->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));

    // Moves the pointer to the middle of a command's item, lets the events through and returns the
    // hint that results. The menu must already be on screen, or its items have no place to point
    // at.
    auto hover = [&](int command) {
        QTest::mouseMove(file, file->actionGeometry(MainFrame().Action(command)).center());
        QCoreApplication::processEvents();
        return MainFrame().Hint();
    };
    EXPECT_EQ(hover(CM_FILESAVEAS), "Save the current file with a different name");
    EXPECT_EQ(hover(CM_FILESAVEINI), "Save Ini File Parameters from current file");
    EXPECT_EQ(hover(CM_EXIT), "Close Porchlit");
    // A separator clears it.
    QAction* separator = nullptr;
    // Ends with the last separator of the menu. The hint still reads \"Close Porchlit\" from the
    // hover above, so an empty one proves that the separator cleared it.
    for (QAction* a : file->actions())
        if (a->isSeparator())
            separator = a;
    ASSERT_NE(separator, nullptr);
    QTest::mouseMove(file, file->actionGeometry(separator).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(MainFrame().Hint(), "");
    // Puts a hint back, so that hiding the menu has something to clear.
    hover(CM_FILENEW);
    file->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(MainFrame().Hint(), "");

    // A popup's hint is the string one below its first command.
    // (The offscreen platform tracks no hover over a menu bar; the title is
    // highlighted as the menu bar would do it.)
    MainFrame().Popup("F&onts")->menuAction()->hover();
    EXPECT_EQ(MainFrame().Hint(), "Select Fonts");
    // The pointer leaving the menu bar with no menu open takes the hint along.
    QEvent leave(QEvent::Leave);
    // Sent by hand for the same reason as the hover above: no real pointer entered the menu bar,
    // so none will leave it.
    QCoreApplication::sendEvent(MainFrame().menuBar(), &leave);
    EXPECT_EQ(MainFrame().Hint(), "");
    EXPECT_EQ(MainFrame().Popup("&Window")->menuAction()->statusTip(), "File window control");

    // A tool-bar button under the pointer shows its command's hint, and clears it on leaving.
    QWidget* button = MainFrame().ToolBar()->widgetForAction(MainFrame().Action(CM_EDITLOANPROGRAMS));
    QTest::mouseMove(button, button->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(MainFrame().Hint(), "Edit loan facts, figures and percentages");
    // Moving to the MDI area makes the pointer leave the button; the hint has to go although no
    // other hint takes its place.
    QTest::mouseMove(MdiClient().viewport(), QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(MainFrame().Hint(), "");
}

TEST_F(AppTest, SystemMenuAndWindowListHintsReachTheStatusBar) {
    Do(CM_FILENEW);
    // A document window's system menu: its title's hint while open, each
    // item's while highlighted, nothing once it closes.
    QMenu* system = Active()->systemMenu();
    system->popup(MdiClient().viewport()->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(system));
    EXPECT_EQ(MainFrame().Hint(), "Commands for manipulating this and other windows");
    struct Case {
        const char* Item;
        const char* Hint;
    };
    for (const Case c :
         {Case{"Close", "Close this window"}, Case{"Move", "Move the window to a different screen location"},
          Case{"Minimize", "Collapse this window to an icon"}})
        for (QAction* action : system->actions())
            if (QString(action->text()).remove('&') == c.Item) {
                // The item is found by its text without the mnemonic \"&\", since a system menu's
                // entries are not looked up by command number here.
                QTest::mouseMove(system, system->actionGeometry(action).center());
                QCoreApplication::processEvents();
                EXPECT_EQ(MainFrame().Hint(), QString(c.Hint)) << c.Item;
            }
    system->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(MainFrame().Hint(), "");

    // An entry of the window list clears the hint, from the keyboard too.
    QMenu* window = MainFrame().Popup("&Window");
    window->popup(MdiClient().viewport()->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Starts from the item just above the window list, so that one Down reaches the list. The hint
    // is set at this point, which makes the empty one afterwards mean something.
    window->setActiveAction(MainFrame().Action(CM_CLOSECHILDREN));
    QCoreApplication::processEvents();
    EXPECT_EQ(MainFrame().Hint(), "Closes all files");
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_NE(window->activeAction(), nullptr);
    // Makes sure that Down did land on a window's entry; otherwise the empty hint would prove
    // nothing about the list.
    EXPECT_TRUE(IsWindowListCommand(window->activeAction()->data().toInt()));
    EXPECT_EQ(MainFrame().Hint(), "");
    window->hide();
}

// Insert works as a switch: the first press shows OVR in the last of the four indicators, the
// second takes it away.
TEST_F(AppTest, LockIndicatorsStayOffWithoutAKeyboardAndOvertypeFollowsInsert) {
    EXPECT_EQ(MainFrame().Indicators(), (QStringList{"", "", "", ""}));
    MainFrame().activateWindow();
    // activateWindow() only asks the window system; this makes the frame active within Qt at once,
    // before the key is sent.
    QApplication::setActiveWindow(&MainFrame());
    QTest::keyClick(&MainFrame(), Qt::Key_Insert);
    EXPECT_EQ(MainFrame().Indicators().last(), "OVR");
    QTest::keyClick(&MainFrame(), Qt::Key_Insert);
    EXPECT_EQ(MainFrame().Indicators().last(), "");
}

// Maximised and plain minimised both turn into SW_SHOWNORMAL. SW_SHOWMINNOACTIVE and SW_HIDE pass
// through unchanged. Integers go in and come out, so no application is started.
TEST(ShowCommand, StartsNormalUnlessMinimisedWithoutActivationOrHidden) {
    struct Case {
        int In, Out;
    };
    for (const Case c :
         {Case{SW_SHOWNORMAL, SW_SHOWNORMAL}, Case{SW_SHOWMAXIMIZED, SW_SHOWNORMAL},
          Case{SW_SHOWMINIMIZED, SW_SHOWNORMAL}, Case{SW_SHOWMINNOACTIVE, SW_SHOWMINNOACTIVE}, Case{SW_HIDE, SW_HIDE}})
        EXPECT_EQ(NormalizeShowCommand(c.In), c.Out) << c.In;
}

} // namespace
} // namespace porchlit::test
