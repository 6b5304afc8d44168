// Keys that run commands: the menu's own keys and the MDI area's.
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTest>

#include "resources/commands.h"
#include "resources/menus.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

class Shortcuts : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Application().HelpEngine = [this](unsigned command, unsigned long) {
            HelpCalls.push_back(command);
            return true;
        };
    }
    // A key pressed in the active window, as the keyboard sends it there.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        MainFrame().activateWindow();
        QApplication::setActiveWindow(&MainFrame());
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &MainFrame();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        Settle();
    }
    std::vector<unsigned> HelpCalls;
};

TEST_F(Shortcuts, MenuItemsKeepTheirTextsAndShowTheirKeys) {
    struct Case {
        int Command;
        const char* Text;
        const char* Keys;
    };
    const Case cases[] = {{CM_FILENEW, "&New", "Ctrl+N"},         {CM_FILEOPEN, "&Open...", "Ctrl+O"},
                          {CM_FILECLOSE, "&Close", "Ctrl+F4"},    {CM_FILESAVE, "&Save", "Ctrl+S"},
                          {CM_FILEPRINT, "&Print...", "Ctrl+P"}, {CM_HELPCONTENTS, "&Contents", "F1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        QAction* action = MainFrame().Action(c.Command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(c.Text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.Keys)));
    }
    EXPECT_TRUE(MainFrame().Action(CM_FILESAVEAS)->shortcut().isEmpty());
}

TEST_F(Shortcuts, EachKeyRunsItsCommandOnlyWhereItIsEnabled) {
    // No document: Save and Print are disabled and their keys do nothing.
    Press(Qt::Key_S);
    Press(Qt::Key_P);
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_EQ(Ui.Runs("QPrintDialog"), 0);

    Press(Qt::Key_N);
    ASSERT_EQ(Captions(), QStringList{QStringLiteral("Document - 0")});
    Press(Qt::Key_O);
    Press(Qt::Key_S); // untitled: Save goes on to Save As
    ASSERT_EQ(Dialogs.size(), 2u);
    EXPECT_EQ(Dialogs[0].Kind, FileDialogKind::Open);
    EXPECT_EQ(Dialogs[1].Kind, FileDialogKind::SaveAs);
    Press(Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(HelpCalls, std::vector<unsigned>{HELP_INDEX});
    EXPECT_EQ(Captions().size(), 1); // nothing ran twice
}

TEST_F(Shortcuts, TheAreaKeysMoveBetweenTwoWindowsAndCtrlF4ClosesOne) {
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    ASSERT_EQ(Active()->windowTitle(), QStringLiteral("Document - 1"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Document - 0"));
    Press(Qt::Key_F6);
    EXPECT_EQ(Active()->windowTitle(), QStringLiteral("Document - 1"));

    // Dirty, so that each close asks: the question comes exactly once.
    Active()->State.Dirty = 1;
    Press(Qt::Key_F4);
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("Document - 0")});
    Press(Qt::Key_F4);
    EXPECT_TRUE(Captions().isEmpty());
}

} // namespace
} // namespace porchlit::test
