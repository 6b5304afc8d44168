// File > Your Name & Company: the banker line of every flyer.
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

#include "dialogs/owner_dialog.h"
#include "dialogs/record_edits.h"
#include "flyer/settings.h"
#include "resources/commands.h"
#include "resources/strings.h"
#include "shell/help_viewer.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

// Key by key; what is beyond ASCII comes as the text of an unknown key,
// as an input method sends it.
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            QTest::keyClicks(widget, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class OwnerCommand : public ShellTest {
protected:
    // What the user does in the dialog; nullptr leaves a field alone.
    void Answer(const char* nameText, const char* companyText, bool ok) {
        const std::optional<QString> name = nameText ? std::optional(QString::fromUtf8(nameText)) : std::nullopt;
        const std::optional<QString> company =
            companyText ? std::optional(QString::fromUtf8(companyText)) : std::nullopt;
        Ui.On<TOwnerDialog>([=, this](TOwnerDialog& d) {
            Seen.push_back({d.ControlAs<QLineEdit>(IdOwnerName)->text(), d.ControlAs<QLineEdit>(IdOwnerCompany)->text(),
                            d.windowTitle()});
            for (auto [id, text] : {std::pair{IdOwnerName, name}, std::pair{IdOwnerCompany, company}})
                if (text) {
                    QLineEdit* edit = d.ControlAs<QLineEdit>(id);
                    edit->setFocus();
                    edit->selectAll();
                    QTest::keyClick(edit, Qt::Key_Delete);
                    Type(edit, *text);
                }
            QTest::mouseClick(d.Control(ok ? IdOkButton : IdCancelButton), Qt::LeftButton);
        });
    }
    void WriteSettingsText(const std::string& text) { std::ofstream(Settings(), std::ios::binary) << text; }
    std::vector<int> Renders() {
        std::vector<int> counts;
        for (Child* child : MdiClient().Children())
            counts.push_back(child->View()->RenderCount());
        return counts;
    }
    struct Opened {
        QString Name, Company, Title;
    };
    std::vector<Opened> Seen;
};

// Every other byte of the file stays: comments, other sections, odd spacing.
const std::string Before = "; my settings\r\n"
                           "[Property]\r\n"
                           "Location = 12 Elm Street \r\n"
                           "\r\n"
                           "[Owner]\r\n"
                           "Name=Old Name\r\n"
                           "Company=Old Company\r\n"
                           "[Special]\r\n"
                           "Ad=Open house\r\n";

TEST_F(OwnerCommand, OkStoresBothInTheSettingsFileAndRepaintsEveryFlyer) {
    WriteSettingsText(Before);
    Start({});
    Do(CM_FILENEW);
    Do(CM_FILENEW);
    const std::vector<int> before = Renders();
    Answer("Pat Lender", "First Porch Mortgage", true);
    Do(CM_FILEOWNER);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Name, "Old Name") << "opens on the values in use";
    EXPECT_EQ(Seen[0].Company, "Old Company");
    EXPECT_EQ(Seen[0].Title, "Your Name and Company");
    EXPECT_EQ(Ui.Dialogs[0].Owner, &MdiClient());

    EXPECT_EQ(MdiClient().OwnerName, "Pat Lender");
    EXPECT_EQ(MdiClient().OwnerCompany, "First Porch Mortgage");
    std::string expected = Before;
    expected.replace(expected.find("Name=Old Name"), 13, "Name=Pat Lender");
    expected.replace(expected.find("Company=Old Company"), 19, "Company=First Porch Mortgage");
    EXPECT_EQ(ReadBytes(Settings()), expected);
    const std::vector<int> after = Renders();
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_GT(after[i], before[i]) << "window " << i << " repainted";
    EXPECT_TRUE(Boxes.empty());

    // A later run reads them back.
    Start({});
    EXPECT_EQ(MdiClient().OwnerName, "Pat Lender");
    EXPECT_EQ(MdiClient().OwnerCompany, "First Porch Mortgage");
}

TEST_F(OwnerCommand, CancelChangesNothing) {
    WriteSettingsText(Before);
    Start({});
    Do(CM_FILENEW);
    const std::vector<int> before = Renders();
    struct stat was {};
    ASSERT_EQ(::stat(Settings().c_str(), &was), 0);
    Answer("Someone Else", "Another Company", false);
    Do(CM_FILEOWNER);
    EXPECT_EQ(MdiClient().OwnerName, "Old Name");
    EXPECT_EQ(MdiClient().OwnerCompany, "Old Company");
    EXPECT_EQ(ReadBytes(Settings()), Before);
    // Not even the same bytes written again: a save replaces the file.
    struct stat now {};
    ASSERT_EQ(::stat(Settings().c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(Renders(), before);

    // Where the file cannot be written, Cancel has nothing to tell.
    fs::remove(Settings());
    fs::create_directory(Settings());
    Answer("Someone Else", "Another Company", false);
    Do(CM_FILEOWNER);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(OwnerCommand, FieldsTakeWhatTheLineCanHold) {
    // Typed one character past each limit: the 64th and 128th are refused,
    // and so is a character Windows-1252 has no code for.
    const std::string name(64, 'n'), company(128, 'c');
    Answer(name.c_str(), (company + "\xCE\xA9").c_str(), true); // U+03A9 GREEK CAPITAL OMEGA
    Do(CM_FILEOWNER);
    EXPECT_EQ(MdiClient().OwnerName, std::string(63, 'n'));
    EXPECT_EQ(MdiClient().OwnerCompany, std::string(127, 'c'));
    EXPECT_EQ(ReadOwner(Settings()).Name, std::string(63, 'n'));
    EXPECT_EQ(ReadOwner(Settings()).Company, std::string(127, 'c'));

    // Windows-1252 beyond ASCII is stored as its own bytes: e acute is 0xE9.
    Answer("Ren\xC3\xA9", nullptr, true);
    Do(CM_FILEOWNER);
    EXPECT_EQ(MdiClient().OwnerName, "Ren\xE9");
    EXPECT_EQ(ReadOwner(Settings()).Name, "Ren\xE9");
}

TEST_F(OwnerCommand, AFailedWriteIsToldAndTheValuesStillApply) {
    // A folder where the settings file should be: it cannot be written.
    fs::create_directory(Settings());
    Do(CM_FILENEW);
    const std::vector<int> before = Renders();
    Answer("Pat Lender", "First Porch Mortgage", true);
    Do(CM_FILEOWNER);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Cannot write the settings file!");
    EXPECT_EQ(Boxes[0].Caption.toStdString(), Settings().string());
    EXPECT_EQ(Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(MdiClient().OwnerName, "Pat Lender");
    EXPECT_EQ(MdiClient().OwnerCompany, "First Porch Mortgage");
    EXPECT_GT(Renders()[0], before[0]);
    EXPECT_TRUE(fs::is_directory(Settings()));
}

// The package's settings folder is not there before the first write: both
// commands that write the file make it.
TEST_F(OwnerCommand, TheFirstWriteMakesTheSettingsFolder) {
    for (int command : {CM_FILEOWNER, CM_FILESAVEINI}) {
        SettingsName = command == CM_FILEOWNER ? "owner/porchlit/PORCHLIT.INI" : "defaults/porchlit/PORCHLIT.INI";
        Start({});
        Do(CM_FILENEW);
        if (command == CM_FILEOWNER)
            Answer("Pat Lender", "", true);
        Do(command);
        EXPECT_TRUE(Boxes.empty()) << command;
        EXPECT_TRUE(fs::is_regular_file(Settings())) << command;
    }
    EXPECT_EQ(ReadOwner(File("owner/porchlit/PORCHLIT.INI")).Name, "Pat Lender");
}

TEST_F(OwnerCommand, InBothFileMenusWithAndWithoutADocument) {
    // Menu 90 (no document) and 100: enabled, with its hint, right above
    // Exit in 90 and above Save Ini File in 100.
    for (const bool document : {false, true}) {
        SCOPED_TRACE(document ? "menu 100" : "menu 90");
        if (document)
            Do(CM_FILENEW);
        EXPECT_EQ(MainFrame().CurrentMenuId(), document ? 100 : 90);
        QMenu* file = MainFrame().Popup(QStringLiteral("&File"));
        ASSERT_NE(file, nullptr);
        const QList<QAction*> items = file->actions();
        const qsizetype at = items.indexOf(MainFrame().Action(CM_FILEOWNER));
        ASSERT_GE(at, 1);
        ASSERT_LT(at + 2, items.size());
        EXPECT_EQ(items[at]->text(), "&Your Name && Company...");
        EXPECT_TRUE(items[at - 1]->isSeparator());
        if (document) {
            EXPECT_EQ(items[at + 1], MainFrame().Action(CM_FILESAVEINI));
        } else {
            EXPECT_TRUE(items[at + 1]->isSeparator());
            EXPECT_EQ(items[at + 2], MainFrame().Action(CM_EXIT));
        }
        MainFrame().UpdateCommands();
        EXPECT_TRUE(items[at]->isEnabled());
        EXPECT_EQ(items[at]->statusTip(), "Edit the name and company on the banker line");
        // Y is the mnemonic of no other item of the menu.
        for (QAction* item : items) {
            if (item != items[at]) {
                EXPECT_FALSE(item->text().contains(QStringLiteral("&Y"), Qt::CaseInsensitive))
                    << item->text().toStdString();
            }
        }
    }
}

TEST_F(OwnerCommand, HelpShowsItsTopicAndKeepsTheDialogOpen) {
    std::vector<std::pair<unsigned, unsigned long>> calls;
    Application().HelpEngine = [&](unsigned command, unsigned long data) {
        calls.emplace_back(command, data);
        return true;
    };
    bool open = false;
    Ui.On<TOwnerDialog>([&](TOwnerDialog& d) {
        QTest::mouseClick(d.Control(IdOwnerHelp), Qt::LeftButton);
        open = d.isVisible();
    });
    Do(CM_FILEOWNER);
    EXPECT_TRUE(open);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(unsigned(HELP_CONTEXT), HelpOwner));
    // The help file has that context.
    EXPECT_TRUE(Application().Viewer()->Request(HELP_CONTEXT, HelpOwner));
    EXPECT_EQ(Application().Viewer()->CurrentTopic(), "owner");
}

} // namespace
} // namespace porchlit::test
