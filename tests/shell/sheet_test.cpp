// File > Open Listing Sheet and the sheet window, driven as the user
// drives them: the menu, the file dialog, the window's buttons, the print
// dialog and the folder dialog.
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "resources/commands.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

class SheetTest : public ShellTest {
protected:
    SheetTest() {
        // The latest script for a class wins: this one sees every file
        // dialog, the sheet's, the documents' and the folder dialog alike.
        Ui.On<QFileDialog>([this](QFileDialog& dialog) {
            FileDialogs.push_back({dialog.windowTitle(), dialog.nameFilters(), dialog.directory().absolutePath(),
                                   NameBox(dialog) ? NameBox(dialog)->text() : QString(), dialog.fileMode()});
            if (FileAnswer && FileAnswer(dialog))
                static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
    }

    struct FileDialogRun {
        QString Title;
        QStringList Filters;
        QString Folder;
        QString Name;
        QFileDialog::FileMode Mode;
    };
    std::vector<FileDialogRun> FileDialogs;

    fs::path WriteSheet(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(SheetTest, TheCommandFollowsOpenInBothFileMenus) {
    for (const bool document : {false, true}) {
        SCOPED_TRACE(document ? "menu 100" : "menu 90");
        if (document)
            Do(CM_FILENEW);
        ASSERT_EQ(MainFrame().CurrentMenuId(), document ? 100 : 90);
        QMenu* file = MainFrame().Popup(QStringLiteral("&File"));
        ASSERT_NE(file, nullptr);
        const QList<QAction*> items = file->actions();
        const qsizetype open = items.indexOf(MainFrame().Action(CM_FILEOPEN));
        ASSERT_GE(open, 0);
        ASSERT_LT(open + 1, items.size());
        QAction* sheet = items[open + 1];
        EXPECT_EQ(sheet, MainFrame().Action(CM_FILEOPENSHEET));
        EXPECT_EQ(sheet->text(), "Open &Listing Sheet...");
        EXPECT_EQ(sheet->statusTip(), "Make flyers from the rows of a listing sheet");
        MainFrame().UpdateCommands();
        EXPECT_TRUE(sheet->isEnabled());
    }
}

TEST_F(SheetTest, TheSheetDialogKeepsItsOwnFolderAndNameApartFromOpenAndSaveAs) {
    const fs::path sheet = WriteSheet(File("sheets/week.csv"), "Name,Price\nelm,250000\n");
    Application().FileData.FileName = File("house.PLT").string();
    Application().FileData.InitialDir = Dir.path().toStdString();
    const OpenSaveData before = Application().FileData;

    // The first time: the sheet filter, no name.
    Do(CM_FILEOPENSHEET); // cancelled
    ASSERT_EQ(FileDialogs.size(), 1u);
    EXPECT_EQ(FileDialogs[0].Filters, QStringList{"Listing Sheets (*.csv *.txt)"});
    EXPECT_EQ(FileDialogs[0].Mode, QFileDialog::ExistingFile);
    EXPECT_EQ(FileDialogs[0].Name, "");

    FileAnswer = Choose(sheet);
    Do(CM_FILEOPENSHEET);
    FileAnswer = nullptr;
    Do(CM_FILEOPENSHEET);
    ASSERT_EQ(FileDialogs.size(), 3u);
    EXPECT_EQ(FileDialogs[2].Folder.toStdString(), sheet.parent_path().string());
    EXPECT_EQ(FileDialogs[2].Name, "week.csv");

    // The documents' state is as it was, and File > Open shows nothing of the sheet.
    EXPECT_EQ(Application().FileData.FileName, before.FileName);
    EXPECT_EQ(Application().FileData.InitialDir, before.InitialDir);
    Do(CM_FILEOPEN);
    ASSERT_EQ(FileDialogs.size(), 4u);
    EXPECT_EQ(FileDialogs[3].Filters, QStringList{"Porch Files (*.PLT)"});
    EXPECT_EQ(FileDialogs[3].Folder, Dir.path());
}

TEST_F(SheetTest, ARowsWindowIsUntitledUnderItsNameAndSaveAsProposesIt) {
    FlyerRecord record = BuiltinDefaults();
    SetText(record.Location, "12 Elm Street");
    Child* row = MdiClient().OpenFlyer(record, QStringLiteral("12-elm"));
    Settle();
    ASSERT_EQ(Active(), row);
    EXPECT_EQ(row->windowTitle(), "12-elm");
    EXPECT_EQ(Text(row->Record.Location), "12 Elm Street");
    EXPECT_EQ(row->State.Untitled, 1);
    EXPECT_EQ(row->State.Dirty, 0);
    EXPECT_EQ(MdiClient().DocumentCount, 0); // no "Document - N" number taken

    Application().FileData.FileName = File("other.PLT").string();
    Do(CM_FILESAVEAS); // cancelled
    ASSERT_EQ(FileDialogs.size(), 1u);
    EXPECT_EQ(FileDialogs[0].Name, "12-elm.PLT");

    // Saved under the name proposed, the window takes its path as any document does.
    const fs::path saved = File("12-elm.PLT");
    FileAnswer = Choose(saved);
    Do(CM_FILESAVEAS);
    EXPECT_EQ(row->windowTitle().toStdString(), saved.string());
    EXPECT_EQ(row->State.Untitled, 0);
    EXPECT_EQ(ReadBytes(saved).size(), RecordSize);

    // A new flyer still proposes nothing.
    FileAnswer = nullptr;
    Do(CM_FILENEW);
    Do(CM_FILESAVEAS);
    EXPECT_EQ(FileDialogs.back().Name, "");
}

} // namespace
} // namespace porchlit::test
