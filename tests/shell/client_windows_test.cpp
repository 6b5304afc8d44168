// Arranging the document windows, and the Window menu's list of them.
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "resources/commands.h"
#include "shell/window_layout.h"
#include "shell/window_list.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

using ClientTest = ShellTest;

// Opens several documents, runs the arranging commands and compares the window rectangles with the
// viewport of the MDI area. The later tests read the list in the Window menu, sending aboutToShow
// and aboutToHide themselves in place of a user opening and closing it. The list has to be read
// between those two signals, as it is brought up to date when the menu is shown. Past nine
// windows, a dialog reaches the ones the menu leaves out.
TEST_F(ClientTest, TileVerticalSideBySideHorizontalOneAboveAnother) {
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    // Tiling starts from a maximised window, so the command has to restore it before it can share
    // out the area.
    Active()->showMaximized();
    Do(CM_TILECHILDREN);
    const QRect area = MdiClient().viewport()->rect();
    QList<Child*> children = MdiClient().Children();
    ASSERT_EQ(children.size(), 2);
    QRect a = children[0]->geometry(), b = children[1]->geometry();
    EXPECT_FALSE(children[0]->isMaximized());
    EXPECT_EQ(a.height(), area.height());
    EXPECT_EQ(b.height(), area.height());
    EXPECT_EQ(a.width() + b.width(), area.width());
    // Full height, widths that add up to the whole area and no overlap together mean that the two
    // windows fill it without a gap.
    EXPECT_FALSE(a.intersects(b));
    // the active window comes first
    EXPECT_EQ(Active()->geometry().left(), 0);

    // The same demands with width and height exchanged, starting from windows that are already
    // tiled.
    Do(CM_TILECHILDRENHORIZ);
    a = children[0]->geometry();
    b = children[1]->geometry();
    EXPECT_EQ(a.width(), area.width());
    EXPECT_EQ(b.width(), area.width());
    EXPECT_EQ(a.height() + b.height(), area.height());
    EXPECT_FALSE(a.intersects(b));
}

// The windows share one size, at least two thirds of the area each way, and still fit inside it,
// so the steps between them have to stay small.
TEST_F(ClientTest, CascadeKeepsWindowsLargeAndStepsThemDownToTheActiveOne) {
    for (int i = 0; i < 3; ++i)
        Do(CM_FILENEW);
    // Remembered before the command, because restacking the windows could make another one active.
    Child* active = Active();
    Do(CM_CASCADECHILDREN);
    const QRect area = MdiClient().viewport()->rect();
    QList<Child*> children = MdiClient().Children();
    ASSERT_EQ(children.size(), 3);
    for (Child* child : children) {
        EXPECT_EQ(child->size(), children[0]->size());
        EXPECT_GE(child->width(), area.width() * 2 / 3);
        EXPECT_GE(child->height(), area.height() * 2 / 3);
        EXPECT_TRUE(area.contains(child->geometry()));
    }
    // the active window stays active and lies furthest down and right
    EXPECT_EQ(Active(), active);
    for (Child* child : children)
        if (child != active) {
            EXPECT_LT(child->x(), active->x());
            EXPECT_LT(child->y(), active->y());
        }
}

TEST_F(ClientTest, ArrangeIconsLinesMinimisedWindowsAlongTheBottom) {
    for (int i = 0; i < 3; ++i)
        Do(CM_FILENEW);
    QList<Child*> children = MdiClient().Children();
    children[0]->showMinimized();
    children[2]->showMinimized();
    // The icons are moved off the bottom edge and into reverse order from left to right.
    // Afterwards the first child is still leftmost, so places follow the list of children and not
    // the old positions.
    children[0]->move(300, 40);
    children[2]->move(10, 90);
    Do(CM_ARRANGEICONS);
    const QRect area = MdiClient().viewport()->rect();
    EXPECT_EQ(children[0]->geometry().bottom(), area.bottom());
    EXPECT_EQ(children[2]->geometry().bottom(), area.bottom());
    EXPECT_EQ(children[0]->x(), 0);
    // The second icon starts right where the first ends. The normal window between them in the
    // list takes up no place.
    EXPECT_EQ(children[2]->x(), children[0]->width());
    EXPECT_FALSE(children[1]->isMinimized());
}

TEST_F(ClientTest, WindowMenuListsOpenDocumentsWithTheActiveOneChecked) {
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    // The second document was active after opening. Switching to the first shows that the check
    // mark follows the active window, not the newest.
    MdiClient().setActiveSubWindow(MdiClient().Children()[0]);
    QMenu* window = MainFrame().Popup("&Window");
    ASSERT_NE(window, nullptr);
    emit window->aboutToShow();
    QStringList entries;
    QAction* second = nullptr;
    for (QAction* a : window->actions()) {
        // An action that carries no number gives 0 here, and the test below sorts it out from the
        // window entries.
        const int id = a->data().toInt();
        if (IsWindowListCommand(id)) {
            entries << QStringLiteral("%1%2").arg(a->text(), a->isChecked() ? "*" : "");
            if (id == CM_FIRSTWINDOW + 1)
                second = a;
        }
    }
    EXPECT_EQ(entries, (QStringList{"&1 Document - 0*", "&2 Document - 1"}));
    ASSERT_NE(second, nullptr);
    // Triggered before aboutToHide, while the action is still an entry of the open menu.
    second->trigger();
    EXPECT_EQ(Active()->windowTitle(), "Document - 1");
    emit window->aboutToHide();
}

TEST_F(ClientTest, MoreWindowsIsOfferedOnlyPastTheNinthWindow) {
    // The list has a command for each of nine windows; the tenth window
    // brings the entry that reaches it.
    constexpr int listed = CM_LASTWINDOW - CM_FIRSTWINDOW + 1;
    // One more window is opened on each pass, from 1 to 10. At 9 there are nine entries and
    // nothing more; at 10 there are still nine, plus the extra entry, which is not counted as a
    // window command.
    for (int count = 1; count <= listed + 1; ++count) {
        Do(CM_FILENEW);
        QMenu* window = MainFrame().Popup("&Window");
        ASSERT_NE(window, nullptr);
        emit window->aboutToShow();
        int entries = 0;
        bool more = false;
        for (QAction* a : window->actions()) {
            entries += IsWindowListCommand(a->data().toInt()) ? 1 : 0;
            more = more || a->text() == "&More Windows...";
        }
        emit window->aboutToHide();
        EXPECT_EQ(entries, std::min(count, listed)) << count << " windows";
        EXPECT_EQ(more, count > listed) << count << " windows";
    }
}

TEST_F(ClientTest, MoreWindowsReachesTheTenthAndLater) {
    for (int i = 0; i < 11; ++i)
        Do(CM_FILENEW);
    QMenu* window = MainFrame().Popup("&Window");
    ASSERT_NE(window, nullptr);
    auto listed = [&] {
        emit window->aboutToShow();
        QStringList entries;
        bool separator = false;
        for (QAction* a : window->actions()) {
            // Separators among the first five actions belong to the fixed part of the menu. The
            // first one after them opens the window list, and what follows it is collected.
            separator = separator || (a->isSeparator() && window->actions().indexOf(a) > 4);
            if (separator && !a->isSeparator())
                entries << QStringLiteral("%1%2").arg(a->text(), a->isChecked() ? "*" : "");
        }
        emit window->aboutToHide();
        return entries;
    };
    // The active one, Document - 10, is beyond the first nine: it takes the ninth place.
    EXPECT_EQ(listed(), (QStringList{"&1 Document - 0", "&2 Document - 1", "&3 Document - 2", "&4 Document - 3",
                                     "&5 Document - 4", "&6 Document - 5", "&7 Document - 6", "&8 Document - 7",
                                     "&9 Document - 10*", "&More Windows..."}));

    QStringList offered;
    // Set up before the menu entry is triggered, since the dialog is answered while that call is
    // still running.
    Ui.On<WindowListDialog>([&](WindowListDialog& d) {
        for (int i = 0; i < d.List()->count(); ++i)
            offered << d.List()->item(i)->text();
        // Rows count from zero, so 10 is the eleventh window, Document - 10. Row 9, picked next,
        // is the tenth, which had no entry of its own in the menu.
        EXPECT_EQ(d.Chosen(), 10) << "the active one selected";
        d.List()->setCurrentRow(9);
        d.accept();
    });
    emit window->aboutToShow();
    // The entry for more windows is last in the list, and is there to be triggered only after
    // aboutToShow has filled the menu.
    window->actions().last()->trigger();
    emit window->aboutToHide();
    Settle();
    // The dialog offers all eleven windows, not just those that the menu leaves out.
    EXPECT_EQ(offered.size(), 11);
    EXPECT_EQ(offered.value(9), "Document - 9");
    EXPECT_EQ(Active()->windowTitle(), "Document - 9");
    EXPECT_EQ(Ui.Dialogs.back().Owner, &MainFrame());
    // value gives an empty string when the list is too short, so a missing entry fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(listed().value(8), "&9 Document - 9*");

    // Back among the first nine: the ninth place is the ninth window again.
    MdiClient().setActiveSubWindow(MdiClient().Children()[2]);
    EXPECT_EQ(listed().value(8), "&9 Document - 8");
    EXPECT_EQ(listed().value(2), "&3 Document - 2*");
}

} // namespace
} // namespace porchlit::test
