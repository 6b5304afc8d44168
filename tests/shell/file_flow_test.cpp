// Opening and saving documents, the start-up file and dropped files.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <optional>

#include <QDir>
#include <QMessageBox>

#include "support/faults.h"
#include "flyer/record_image.h"
#include "flyer/settings.h"
#include "resources/commands.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

using FileFlowTest = ShellTest;

// A refused open leaves no window behind and shows one box, owned by the MDI area and captioned
// with the path. The sizes 1423 and 1425 sit on either side of the accepted 1424, so a check for
// "at least" or "at most" would fail one of them.
TEST_F(FileFlowTest, OpenRefusesMissingAndWrongSizeFilesWithTheirMessage) {
    struct Case {
        const char* Name;
        long Size; // -1: no file at all, -2: a directory
        const char* Text;
    };
    const Case cases[] = {{"missing.PLT", -1, "Cannot open file!"},
                          {"folder.PLT", -2, "Cannot open file!"},
                          {"empty.PLT", 0, "Is not an Porchlit file, wrong size!"},
                          {"short.PLT", 1423, "Is not an Porchlit file, wrong size!"},
                          {"long.PLT", 1425, "Is not an Porchlit file, wrong size!"}};
    for (const Case& c : cases) {
        // Negative sizes write nothing: -1 leaves the path empty, and -2 has a directory made
        // there just below.
        fs::path path = c.Size < 0 ? File(c.Name) : WriteFile(c.Name, static_cast<std::size_t>(c.Size));
        if (c.Size == -2)
            fs::create_directory(path);
        // Boxes pile up over the loop, so without this the count of one would hold for the first
        // case only.
        Boxes.clear();
        FileAnswer = Choose(path);
        Do(CM_FILEOPEN);
        ASSERT_EQ(Boxes.size(), 1u) << c.Name;
        EXPECT_EQ(Boxes[0].Text, c.Text) << c.Name;
        EXPECT_EQ(Boxes[0].Caption.toStdString(), path.string()) << c.Name;
        EXPECT_EQ(Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION) << c.Name;
        EXPECT_EQ(Boxes[0].Owner, &MdiClient()) << c.Name;
        EXPECT_TRUE(MdiClient().Children().isEmpty()) << c.Name;
    }
    // Menu 90 is the one shown without a document, so five refusals have not switched the frame to
    // the document menu.
    EXPECT_EQ(MainFrame().CurrentMenuId(), 90);
}

// Follows one record from disk to window: the text arrives, the bad flag is repaired, and the path
// becomes both the title and the application's last file name.
TEST_F(FileFlowTest, OpenShowsTheFileTitledWithItsPath) {
    FlyerRecord record = BuiltinDefaults();
    SetText(record.Location, "7 Porch Lane");
    record.IncludeFHA = 2; // repaired to 0 on the way in
    const fs::path path = WriteFile("lane.PLT", RecordSize, record);
    FileAnswer = Choose(path);
    Do(CM_FILEOPEN);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Kind, FileDialogKind::Open);
    EXPECT_EQ(Dialogs[0].FileName, ""); // Open starts with no name
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->windowTitle().toStdString(), path.string());
    EXPECT_EQ(Text(Active()->Record.Location), "7 Porch Lane");
    EXPECT_EQ(Active()->Record.IncludeFHA, 0);
    EXPECT_EQ(Active()->State.Untitled, 0);
    // The repair of IncludeFHA from 2 to 0 does not count as an edit, so a file just opened is not
    // dirty although its record differs from the bytes on disk.
    EXPECT_EQ(Active()->State.Dirty, 0);
    EXPECT_EQ(Application().FileData.FileName, path.string());

    // The same file again: a second, independent window. Closing either asks nothing.
    Do(CM_FILEOPEN);
    // FileAnswer still chooses the same path, so this second open gets the file again and must add
    // a window instead of activating the first.
    EXPECT_EQ(MdiClient().Children().size(), 2);
    Do(CM_FILECLOSE);
    EXPECT_TRUE(Boxes.empty());
}

// No FileAnswer is set here, so both dialogs end as cancelled. Making a new document shows no
// dialog, which is why two are counted: Open, then Save As.
TEST_F(FileFlowTest, CancelledDialogsChangeNothing) {
    Do(CM_FILEOPEN);
    EXPECT_TRUE(MdiClient().Children().isEmpty());
    Do(CM_FILENEW);
    Active()->State.Dirty = 1;
    Do(CM_FILESAVE); // untitled: Save As, cancelled
    ASSERT_EQ(Dialogs.size(), 2u);
    EXPECT_EQ(Dialogs[1].Kind, FileDialogKind::SaveAs);
    EXPECT_EQ(Active()->windowTitle(), "Document - 0");
    EXPECT_EQ(Active()->State.Dirty, 1);
    EXPECT_EQ(Active()->State.Untitled, 1);
    EXPECT_TRUE(Boxes.empty());
}

// The first save has no path and goes through Save As, which clears both Untitled and Dirty. From
// then on the window has a path, and the dialog count has to stay at one.
TEST_F(FileFlowTest, SavingAnUntitledDocumentNamesItAndLaterSavesNeedNoDialog) {
    Do(CM_FILENEW);
    Child* child = Active();
    SetText(child->Record.Price, "250000");
    child->State.Dirty = 1;
    const fs::path path = File("first.PLT");
    FileAnswer = Choose(path);
    Do(CM_FILESAVE);
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Kind, FileDialogKind::SaveAs);
    EXPECT_EQ(child->windowTitle().toStdString(), path.string());
    EXPECT_EQ(child->State.Untitled, 0);
    EXPECT_EQ(child->State.Dirty, 0);
    EXPECT_EQ(ReadBytes(path).size(), RecordSize);

    // A second price tells the two saves apart: reading back 250000 would mean that the later save
    // never reached the file.
    SetText(child->Record.Price, "260000");
    child->State.Dirty = 1;
    Do(CM_FILESAVE);
    EXPECT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(child->State.Dirty, 0);
    // Read back from disk into a fresh record, so the check does not lean on what the window holds
    // in memory.
    FlyerRecord reread{};
    DocumentState state;
    ASSERT_EQ(LoadDocument(path, reread, state), LoadResult::Ok);
    EXPECT_EQ(Text(reread.Price), "260000");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(FileFlowTest, SaveAsProposesTheFlyersOwnNameAndRenamesTheWindow) {
    const fs::path opened = WriteFile("opened.PLT", RecordSize);
    ASSERT_TRUE(fs::exists(opened));
    FileAnswer = Choose(opened);
    Do(CM_FILEOPEN);
    Do(CM_FILENEW);
    FileAnswer = Choose(File("other.PLT"));
    // Untitled: the location's first line, in the folder last used.
    Do(CM_FILESAVEAS);
    ASSERT_EQ(Dialogs.size(), 2u);
    // The folder comes from the file opened before, the name from the default flyer's location,
    // and the suffix is added to it.
    EXPECT_EQ(Dialogs[1].FileName, File("123 Main Street, Ourtown.PLT").string());
    // Back on the opened document: its own name, not the one last used.
    MdiClient().setActiveSubWindow(MdiClient().Children()[0]);
    FileAnswer = Choose(File("renamed.PLT"));
    Do(CM_FILESAVEAS);
    ASSERT_EQ(Dialogs.size(), 3u);
    EXPECT_EQ(Dialogs[2].FileName, opened.string());
    EXPECT_EQ(Active()->windowTitle().toStdString(), File("renamed.PLT").string());
    EXPECT_TRUE(fs::exists(File("renamed.PLT")));
    // A flyer made with a name of its own (a listing sheet's row) proposes it.
    Do(CM_FILENEW);
    // ProposedName wins over the location, which would have given "123 Main Street, Ourtown"
    // again.
    Active()->ProposedName = "Willow Lane 7";
    // Without an answer the dialog is cancelled, but it is still recorded with the name it
    // proposed, which is what gets checked.
    FileAnswer = nullptr;
    Do(CM_FILESAVEAS);
    ASSERT_EQ(Dialogs.size(), 4u);
    EXPECT_EQ(Dialogs[3].FileName, File("Willow Lane 7.PLT").string());
}

TEST_F(FileFlowTest, OpenAndSaveAsAreSetUpForPorchFiles) {
    struct Seen {
        QString Title;
        QFileDialog::AcceptMode Mode;
        QFileDialog::FileMode Files;
        QStringList Filters;
        QString Suffix;
        bool ConfirmsOverwrite;
        QString Folder;
    };
    std::vector<Seen> seen;
    // Notes the dialog's settings and returns false, which cancels it, so neither command opens or
    // writes a file. The Qt option is a "don't", hence the negation: true in ConfirmsOverwrite
    // means that the dialog asks.
    FileAnswer = [&](QFileDialog& d) {
        seen.push_back({d.windowTitle(), d.acceptMode(), d.fileMode(), d.nameFilters(), d.defaultSuffix(),
                        !d.testOption(QFileDialog::DontConfirmOverwrite), d.directory().absolutePath()});
        return false;
    };
    Do(CM_FILEOPEN);
    Do(CM_FILENEW);
    Do(CM_FILESAVEAS);
    ASSERT_EQ(seen.size(), 2u);
    const QString here = QDir::home().absolutePath(); // no folder used yet
    const QStringList porch{QStringLiteral("Porch Files (*.PLT)")};
    EXPECT_EQ(seen[0].Title, "Open");
    EXPECT_EQ(seen[0].Mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen[0].Files, QFileDialog::ExistingFile) << "existing files only";
    EXPECT_EQ(seen[1].Title, "Save As");
    EXPECT_EQ(seen[1].Mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen[1].Files, QFileDialog::AnyFile);
    EXPECT_TRUE(seen[1].ConfirmsOverwrite);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.Filters, porch) << s.Title.toStdString();
        EXPECT_EQ(s.Suffix, "PLT") << s.Title.toStdString();
        EXPECT_EQ(s.Folder, here) << s.Title.toStdString();
    }
}

// The folder each Open or Save As dialog starts in; the dialog opens the
// given file, or is cancelled without one.
class FolderFlow : public FileFlowTest {
protected:
    // The file is captured by value because the handler runs after this call has returned. The
    // folder is noted before Choose acts on the dialog, so it is the one the dialog started in.
    // Without a file the result is false, a cancel.
    void Answer(std::optional<fs::path> file = std::nullopt) {
        FileAnswer = [this, file](QFileDialog& dialog) {
            Folders.push_back(QFile::encodeName(dialog.directory().absolutePath()).toStdString());
            return file && Choose(*file)(dialog);
        };
    }
    fs::path Folder(const std::string& name) {
        const fs::path folder = File(name);
        fs::create_directories(folder);
        return folder;
    }
    // The file is written once as flyer.tmp and then copied into the folder asked for. Overwriting
    // is allowed, so the same name can be made twice.
    fs::path Flyer(const fs::path& folder, const std::string& name) {
        const fs::path path = folder / name;
        fs::copy_file(WriteFile("flyer.tmp", RecordSize), path, fs::copy_options::overwrite_existing);
        return path;
    }
    std::vector<std::string> Folders;
};

// Goes through three sources of the starting folder in turn: the settings file at start-up, the
// home folder when the stored one does not exist, and the folder last used in this run. Start is
// called after the key is written, since a running program would not pick up the change.
TEST_F(FolderFlow, DialogsStartInTheStoredFolderThenInTheOneLastUsed) {
    const fs::path stored = Folder("listings");
    const fs::path cafe = Folder("Caf\xC3\xA9");               // Windows-1252 holds it
    const fs::path house = Folder("\xD0\x94\xD0\xBE\xD0\xBC"); // Cyrillic: it does not
    ASSERT_TRUE(WriteLastFolder(stored.string(), Settings()));
    Start({});
    Answer();
    Do(CM_FILEOPEN);
    // This folder is never created, so the second run has to fall back to the home folder.
    ASSERT_TRUE(WriteLastFolder(File("gone").string(), Settings()));
    Start({});
    Do(CM_FILEOPEN);
    EXPECT_EQ(Folders, (std::vector<std::string>{stored.string(), QFile::encodeName(QDir::homePath()).toStdString()}));

    // Opened in the café folder: the next dialogs start there, and so does
    // the next run.
    Folders.clear();
    Answer(Flyer(cafe, "one.PLT"));
    Do(CM_FILEOPEN);
    Do(CM_FILENEW);
    Answer();
    Do(CM_FILESAVEAS);
    // The first dialog still starts at home, as this run has used no folder yet. Opening one.PLT
    // then moves the start to the café folder.
    EXPECT_EQ(Folders, (std::vector<std::string>{QFile::encodeName(QDir::homePath()).toStdString(), cafe.string()}));
    // The name is given and read back as UTF-8 although the file holds Windows-1252, so this also
    // covers the conversion both ways.
    EXPECT_EQ(ReadLastFolder(Settings()), cafe.string());

    // Written only when it changes: a second file from there leaves the key
    // as someone else has set it meanwhile; a save elsewhere writes it.
    ASSERT_TRUE(WriteLastFolder(stored.string(), Settings()));
    Answer(Flyer(cafe, "two.PLT"));
    Do(CM_FILEOPEN);
    EXPECT_EQ(ReadLastFolder(Settings()), stored.string());
    Answer(house / "three.PLT");
    Do(CM_FILESAVEAS);
    ASSERT_TRUE(fs::exists(house / "three.PLT"));
    // A folder Windows-1252 cannot hold is used in this run but not stored.
    Folders.clear();
    Answer();
    Do(CM_FILEOPEN);
    // The folder in use has moved on to the Cyrillic one while the key keeps its earlier value: a
    // name that cannot be encoded must not spoil what is stored.
    EXPECT_EQ(Folders, std::vector<std::string>{house.string()});
    EXPECT_EQ(ReadLastFolder(Settings()), stored.string());
    EXPECT_TRUE(Boxes.empty());
}

// The package's settings folder is not there before the first write: the
// folder of the first file opened is a write too.
TEST_F(FolderFlow, TheFirstFolderStoredMakesTheSettingsFolder) {
    // Two folders are missing here, config and porchlit, so making just the last one would not be
    // enough. The name is set before Start so that the new run uses it.
    SettingsName = "config/porchlit/PORCHLIT.INI";
    Start({});
    const fs::path listings = Folder("listings");
    Answer(Flyer(listings, "one.PLT"));
    Do(CM_FILEOPEN);
    EXPECT_EQ(ReadLastFolder(Settings()), listings.string());
    EXPECT_TRUE(Boxes.empty());
}

// Storing the folder is a side effect of opening a file, so its failure shows no box, unlike Save
// Ini File, where the user asked for the write.
TEST_F(FolderFlow, AFolderThatCannotBeStoredIsNotTold) {
    fs::create_directory(Settings()); // refused by every write
    Start({});
    const fs::path listings = Folder("listings");
    Answer(Flyer(listings, "one.PLT"));
    Do(CM_FILEOPEN);
    ASSERT_EQ(Captions().size(), 1);
    Answer();
    Do(CM_FILEOPEN);
    EXPECT_TRUE(Boxes.empty());
    // The second dialog starts in the listings folder although nothing could be stored: the run
    // remembers it by itself.
    EXPECT_EQ(Folders.back(), listings.string());
}

// The title must carry the suffix as well as the file, as later saves go to the path in the
// window. Nothing may be left under the bare name.
TEST_F(FileFlowTest, SaveAsAddsTheSuffixToABareName) {
    Do(CM_FILENEW);
    FileAnswer = Choose(File("house"));
    Do(CM_FILESAVEAS);
    EXPECT_EQ(Active()->windowTitle().toStdString(), File("house.PLT").string());
    EXPECT_EQ(ReadBytes(File("house.PLT")).size(), RecordSize);
    EXPECT_FALSE(fs::exists(File("house")));
}

TEST_F(FileFlowTest, SaveAsOntoAnExistingFileAsksFirst) {
    // Ten bytes cannot be mistaken for a saved record, so the size alone tells later whether the
    // file was replaced.
    const fs::path existing = WriteFile("taken.PLT", 10);
    // No comes first on purpose: it leaves the ten bytes in place, so the Yes round finds the same
    // file and is asked the same question.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        const bool replace = answer == QMessageBox::Yes;
        SCOPED_TRACE(replace ? "replace" : "keep");
        Start({});
        Do(CM_FILENEW);
        Ui.ForeignBoxes.clear();
        Ui.ForeignAnswer = answer;
        // OK as the dialog itself takes it, question included.
        FileAnswer = [&](QFileDialog& d) {
            NameBox(d)->setText(QFile::decodeName(existing.c_str()));
            // accept is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so it still runs the file dialog's own version with its question about
            // overwriting.
            static_cast<QDialog&>(d).accept();
            return false;
        };
        Do(CM_FILESAVEAS);
        ASSERT_EQ(Ui.ForeignBoxes.size(), 1);
        EXPECT_TRUE(Ui.ForeignBoxes[0].contains("taken.PLT")) << Ui.ForeignBoxes[0].toStdString();
        EXPECT_EQ(ReadBytes(existing).size(), replace ? RecordSize : 10u);
        EXPECT_EQ(Active()->State.Untitled, replace ? 0 : 1);
    }
}

// Writes beyond a few bytes fail while it lives, for every user (root too).
class FileSizeLimit {
public:
    // The limit holds for the whole process, so an object of this class should live only around
    // the writes that are meant to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &Saved);
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write return an
        // error instead, and it has to be ignored before the limit drops.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Saved;
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor can
        // raise the soft limit again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in the reverse order: the limit goes back up first, so there is no moment with a low
    // limit and the old signal handling.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Saved{};
    void (*OldHandler)(int) = nullptr;
};

// The program itself under a file-size limit, the signal at its default: it
// ignores the signal, so a save past the limit fails with EFBIG and is told
// in its box (the test below), and does not end the program.
TEST(FileSizeSignal, AWritePastTheLimitFailsInsteadOfEndingTheProgram) {
    test::TempDir home;
    // Needs the built program in PORCHLIT_BIN_DIR, as the signal handling of this test process
    // says nothing about the program's own.
    EXPECT_TRUE(test::IgnoresTheFileSizeSignal(std::string(PORCHLIT_BIN_DIR) + "/porchlit", home.Path));
}

TEST_F(FileFlowTest, FailedSavesSayWhyAndKeepTheOldFileAndTheWindowState) {
    const fs::path path = File("kept.PLT");
    FlyerRecord original = BuiltinDefaults();
    SetText(original.Location, "Original");
    {
        // The state is needed only for the call. The window opened below gets its own from loading
        // the file.
        DocumentState s;
        ASSERT_TRUE(WriteDocument(path, original, s));
    }
    const std::string before = ReadBytes(path);
    FileAnswer = Choose(path);
    Do(CM_FILEOPEN);
    Child* child = Active();
    ASSERT_NE(child, nullptr);
    SetText(child->Record.Location, "Changed");
    child->State.Dirty = 1;

    {
        // A record takes 1424 bytes, so 100 cannot hold one and both saves fail partway. The block
        // ends before the checks, which lifts the limit again.
        FileSizeLimit limit(100);
        MdiClient().CmFileSave();
        FileAnswer = Choose(File("new.PLT"));
        MdiClient().CmFileSaveAs();
    }
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Text, "Save Failed!");
    EXPECT_EQ(Boxes[0].Caption.toStdString(), path.string());
    EXPECT_EQ(Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(Boxes[1].Text, "Save Failed!");
    // A failed Save is captioned with the document's path, a failed Save As with "ERROR".
    EXPECT_EQ(Boxes[1].Caption, "ERROR");

    // The old file must survive byte for byte, so a save may not truncate it before the new bytes
    // are known to fit.
    EXPECT_EQ(ReadBytes(path), before);
    // Allows for a partial new.PLT being left behind; only a full-sized one would contradict the
    // reported failure.
    EXPECT_FALSE(fs::exists(File("new.PLT")) && fs::file_size(File("new.PLT")) == RecordSize);
    EXPECT_EQ(child->windowTitle().toStdString(), path.string());
    // Still dirty and still under its old path, so the edit is not taken for saved and the next
    // Save goes to kept.PLT.
    EXPECT_EQ(child->State.Dirty, 1);
    EXPECT_EQ(child->State.Untitled, 0);

    // Room again: the same Save goes through.
    Do(CM_FILESAVE);
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(child->State.Dirty, 0);
}

bool IsFifo(const fs::path& path) {
    struct stat st {};
    // lstat looks at the path itself and does not follow a symbolic link. A missing path gives
    // false.
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Opening a FIFO for writing normally waits for a reader, and there is none here, so a save that
// simply opened the path would hang. The FIFOs must also still be there afterwards, not replaced
// by regular files.
TEST_F(FileFlowTest, SavesOntoAFifoAndSettingsThatStoreNothingAreTold) {
    const fs::path path = WriteFile("house.PLT", RecordSize);
    FileAnswer = Choose(path);
    Do(CM_FILEOPEN);
    ASSERT_NE(Active(), nullptr);
    // Meanwhile the document's file and the settings file became FIFOs.
    fs::remove(path);
    // mkfifo fails on a path that exists, hence the removal before it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    fs::remove(Settings());
    ASSERT_EQ(::mkfifo(Settings().c_str(), 0666), 0);
    Do(CM_FILESAVE);
    Do(CM_FILESAVEINI);
    EXPECT_TRUE(IsFifo(path));
    EXPECT_TRUE(IsFifo(Settings()));

    // A settings file that cannot take the new bytes keeps the old ones.
    fs::remove(Settings());
    const std::string old = "[Property]\r\nPrice=5\r\n";
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the limit applies. Binary mode keeps its CR LF pairs as written.
    std::ofstream(Settings(), std::ios::binary) << old;
    {
        // The old text is 21 bytes long, so even writing it back unchanged would not fit into 10.
        FileSizeLimit limit(10);
        Do(CM_FILESAVEINI);
    }
    EXPECT_EQ(ReadBytes(Settings()), old);

    const QString settings = QString::fromStdString(Settings().string());
    // In order: the document's FIFO, the settings FIFO, and the settings file under the size
    // limit.
    const std::pair<QString, QString> told[] = {
        {"Save Failed!", QString::fromStdString(path.string())},
        {"Cannot write the settings file!", settings},
        {"Cannot write the settings file!", settings},
    };
    ASSERT_EQ(Boxes.size(), std::size(told));
    for (std::size_t i = 0; i < Boxes.size(); ++i) {
        EXPECT_EQ(Boxes[i].Text, told[i].first) << i;
        EXPECT_EQ(Boxes[i].Caption, told[i].second) << i;
        EXPECT_EQ(Boxes[i].Style, MB_OK | MB_ICONEXCLAMATION) << i;
    }
}

TEST_F(FileFlowTest, SaveAsIntoAMissingDirectoryFails) {
    // Runs as any user, root included.
    Do(CM_FILENEW);
    // None of the three folders exists. The save fails instead of making them, and the window
    // keeps its untitled state and title.
    FileAnswer = Choose(File("no/such/dir/x.PLT"));
    Do(CM_FILESAVEAS);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "ERROR");
    EXPECT_EQ(Active()->State.Untitled, 1);
    EXPECT_EQ(Active()->windowTitle(), "Document - 0");
}

// One caption for two arguments shows that the second was not opened, and menu 100 shows that the
// frame switched to the document menu during start-up.
TEST_F(FileFlowTest, StartupFileOpensAndFurtherArgumentsAreIgnored) {
    const fs::path first = WriteFile("start.PLT", RecordSize);
    const fs::path second = WriteFile("ignored.PLT", RecordSize);
    Start({first.string(), second.string()});
    EXPECT_EQ(Captions(), QStringList{QString::fromStdString(first.string())});
    EXPECT_EQ(MainFrame().CurrentMenuId(), 100);
    EXPECT_TRUE(MainFrame().isVisible());
}

// A bad start-up file does not end the program: the reason is told in a box, and the frame comes
// up visible, with menu 90 and no window.
TEST_F(FileFlowTest, StartupFileThatCannotBeOpenedLeavesAnEmptyFrame) {
    Start({File("gone.PLT").string()});
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Cannot open file!");
    EXPECT_TRUE(MdiClient().Children().isEmpty());
    EXPECT_EQ(MainFrame().CurrentMenuId(), 90);
    EXPECT_TRUE(MainFrame().isVisible());
}

} // namespace
} // namespace porchlit::test
