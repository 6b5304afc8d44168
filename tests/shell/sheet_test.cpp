// File > Open Listing Sheet and the sheet window, driven as the user
// drives them: the menu, the file dialog, the window's buttons, the print
// dialog and the folder dialog.
#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>

#include "printer_test_support.h"
#include "resources/commands.h"
#include "sheet/sheet_reader.h"
#include "shell/help_viewer.h"
#include "shell/sheet_window.h"
#include "shell_fixture.h"
#include "support/run_tool.h"

namespace porchlit::test {
namespace {

// Runs the sheet commands with each file dialog recorded in FileDialogs and then answered by
// FileAnswer. While FileAnswer is null, a file dialog ends as cancelled; setting it makes the next
// dialogs succeed.
class SheetTest : public ShellTest {
protected:
    SheetTest() {
        // The latest script for a class wins: this one sees every file
        // dialog, the sheet's, the documents' and the folder dialog alike.
        Ui.On<QFileDialog>([this](QFileDialog& dialog) {
            // Recorded before the answer is given, so the folder and name are those the program
            // proposed. A dialog without a name box is recorded with an empty name.
            FileDialogs.push_back({dialog.windowTitle(), dialog.nameFilters(), dialog.directory().absolutePath(),
                                   NameBox(dialog) ? NameBox(dialog)->text() : QString(), dialog.fileMode()});
            // done() is protected in QFileDialog but public in QDialog, hence the cast. It also
            // passes by the checks that accept() makes on the typed name, so the program itself
            // has to deal with whatever was chosen.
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

    // Binary mode keeps bytes and line ends as given, which the encoding tests need. The stream is
    // a temporary, so the file is flushed and closed before the path is returned.
    fs::path WriteSheet(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Opens the sheet through the menu and its dialog, and runs `script` on
    // the sheet window once every row is read. The window closes after
    // the script unless the script closed it.
    void OpenSheet(const fs::path& sheet, std::function<void(SheetWindow&)> script) {
        // The script is captured by value, since the registered function stays on Ui after this
        // call. If the rows never load, ASSERT_TRUE leaves the lambda and the script does not run;
        // tests that must notice this set a flag inside their script.
        Ui.On<SheetWindow>([script](SheetWindow& window) {
            ASSERT_TRUE(WaitFor([&] { return window.Loaded(); }));
            script(window);
        });
        // Answers the sheet's own file dialog. A script that expects another dialog, such as the
        // folder one, sets FileAnswer again while the window is open.
        FileAnswer = Choose(sheet);
        Do(CM_FILEOPENSHEET);
        // Back to null, so that a file dialog opened later by the test is cancelled unless the
        // test says otherwise.
        FileAnswer = nullptr;
    }

    // What the window lists: row number, Name, Location, Sales Price, status.
    static std::vector<std::vector<QString>> Listed(SheetWindow& window) {
        std::vector<std::vector<QString>> rows;
        const SheetModel& model = window.Model();
        for (int r = 0; r < model.rowCount(); ++r) {
            std::vector<QString> cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells.push_back(model.data(model.index(r, c)).toString());
            rows.push_back(cells);
        }
        return rows;
    }

    // Adds to the selection without clearing it. Rows are positions in the list, counted from 0,
    // not sheet row numbers: in WeekSheet position 1 is sheet row 3 and position 2 is sheet row 5.
    static void Select(SheetWindow& window, std::initializer_list<int> rows) {
        for (int row : rows)
            window.List()->selectionModel()->select(window.Model().index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The print dialog prints into this PDF file.
    void PrintTo(const QString& pdf) {
        // The path is captured by value and holds for later print dialogs too, until another
        // script is registered for the class.
        Ui.On<QPrintDialog>([pdf](QPrintDialog& dialog) {
            if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
                box->setText(pdf);
            dialog.accept();
        });
    }

    // Takes what stands between "Pages:", six characters long, and the end of that line. Output
    // without such a line gives -1, which no expected count equals.
    static int Pages(const QString& pdf) {
        const QString info = RunTool("pdfinfo", {pdf});
        const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
        return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    }
    // Pages count from 1. First and last page are the same, so text from neighbouring pages cannot
    // satisfy a check.
    static QString PageText(const QString& pdf, int page) {
        return RunTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    }
};

// Three listings, one of them bad, a blank row and a column no flyer has.
const std::string WeekSheet = "Name,Location,Price,MLS#\n"
                              "12-elm,\"12 Elm Street, Ourtown\",\"$250,000\",A1\n"
                              "9-oak,9 Oak Avenue,abc,A2\n"
                              ",,,\n"
                              "cafe-row,Cafe Row,310000,A3\n";

TEST_F(SheetTest, TheCommandFollowsOpenInBothFileMenus) {
    // The first round has no document open and sees menu 90; the second opens one, which switches
    // the frame to menu 100.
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
        // Checked before indexing, as Open could be the last item in the menu.
        ASSERT_LT(open + 1, items.size());
        QAction* sheet = items[open + 1];
        EXPECT_EQ(sheet, MainFrame().Action(CM_FILEOPENSHEET));
        EXPECT_EQ(sheet->text(), "Open &Listing Sheet...");
        EXPECT_EQ(sheet->statusTip(), "Make flyers from the rows of a listing sheet");
        // Brings the enabled states up to date before one is read.
        MainFrame().UpdateCommands();
        EXPECT_TRUE(sheet->isEnabled());
    }
}

TEST_F(SheetTest, TheSheetDialogKeepsItsOwnFolderAndNameApartFromOpenAndSaveAs) {
    const fs::path sheet = WriteSheet(File("sheets/week.csv"), "Name,Price\nelm,250000\n");
    // Gives the documents' file state recognisable values; the copy taken below is what it is
    // compared with after the sheet dialogs have run.
    Application().FileData.FileName = File("house.PLT").string();
    Application().FileData.InitialDir = Dir.path().toStdString();
    const OpenSaveData before = Application().FileData;

    // The first time: the sheet filter, no name.
    Do(CM_FILEOPENSHEET); // cancelled
    ASSERT_EQ(FileDialogs.size(), 1u);
    EXPECT_EQ(FileDialogs[0].Filters, QStringList{"Listing Sheets (*.csv *.txt)"});
    EXPECT_EQ(FileDialogs[0].Mode, QFileDialog::ExistingFile);
    EXPECT_EQ(FileDialogs[0].Name, "");

    // This dialog is accepted and the next one cancelled. The third record therefore shows what
    // was remembered from the second.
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
    // Cancelled as well, but recorded: Open must come up with the documents' filter and folder,
    // not with those of the sheet.
    Do(CM_FILEOPEN);
    ASSERT_EQ(FileDialogs.size(), 4u);
    EXPECT_EQ(FileDialogs[3].Filters, QStringList{"Porch Files (*.PLT)"});
    EXPECT_EQ(FileDialogs[3].Folder, Dir.path());
}

TEST_F(SheetTest, ARowsWindowIsUntitledUnderItsNameAndSaveAsProposesIt) {
    FlyerRecord record = BuiltinDefaults();
    SetText(record.Location, "12 Elm Street");
    // Opens a flyer from a record in memory, with a caption in place of a file path.
    Child* row = MdiClient().OpenFlyer(record, QStringLiteral("12-elm"));
    Settle();
    ASSERT_EQ(Active(), row);
    EXPECT_EQ(row->windowTitle(), "12-elm");
    EXPECT_EQ(Text(row->Record.Location), "12 Elm Street");
    EXPECT_EQ(row->State.Untitled, 1);
    EXPECT_EQ(row->State.Dirty, 0);
    EXPECT_EQ(MdiClient().DocumentCount, 0); // no "Document - N" number taken

    // A file name left over from another document, to show that Save As prefers the window's own
    // caption to it.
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
    // The saved file is exactly one record long.
    EXPECT_EQ(ReadBytes(saved).size(), RecordSize);

    // A new flyer, made from no row, proposes its location: the default
    // "123 Main Street, Ourtown" is one line a file name can hold.
    FileAnswer = nullptr;
    Do(CM_FILENEW);
    Do(CM_FILESAVEAS);
    EXPECT_EQ(FileDialogs.back().Name, "123 Main Street, Ourtown.PLT");
}

TEST_F(SheetTest, TheWindowListsEveryListingRowWithItsState) {
    const fs::path sheet = WriteSheet(File("week.csv"), WeekSheet);
    std::vector<std::pair<unsigned, unsigned long>> help;
    // Stands in for the help engine and notes each request; returning true reports it as handled.
    Application().HelpEngine = [&](unsigned command, unsigned long data) {
        help.emplace_back(command, data);
        return true;
    };
    // Shows that the script ran. Without it, a window that never came up would skip the
    // expectations inside and the test would still pass.
    bool ran = false;
    OpenSheet(sheet, [&](SheetWindow& window) {
        ran = true;
        EXPECT_EQ(window.windowTitle(), "week.csv");
        // Row 5 keeps the number the spreadsheet shows though row 4 is
        // blank; the price loses its "$" and grouping; a bad row says why.
        const std::vector<std::vector<QString>> expected{
            {"2", "12-elm", "12 Elm Street, Ourtown", "250000", "Ready"},
            {"3", "9-oak", "9 Oak Avenue", "abc", "Price is not a number: \"abc\""},
            {"5", "cafe-row", "Cafe Row", "310000", "Ready"}};
        EXPECT_EQ(Listed(window), expected);
        EXPECT_TRUE(window.Notes()->isVisibleTo(&window));
        EXPECT_TRUE(window.Notes()->text().contains("\"MLS#\"")) << window.Notes()->text().toStdString();
        // Plain ASCII bytes read the same in UTF-8, so there is no encoding to mention.
        EXPECT_FALSE(window.Notes()->text().contains("Windows-1252")); // plain ASCII is UTF-8
        // No flyer is open: nothing to start from.
        EXPECT_FALSE(window.StartFromActive()->isChecked());
        EXPECT_FALSE(window.StartFromActive()->isEnabled());
        for (QPushButton* button :
             {window.OpenButton(), window.PrintButton(), window.PdfButton(), window.CloseButton(), window.HelpButton()})
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        window.HelpButton()->click();
        // Help leaves the sheet window open, while Close ends it.
        EXPECT_TRUE(window.isVisible());
        window.CloseButton()->click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(MdiClient().Children().isEmpty());
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], std::make_pair(unsigned(HELP_CONTEXT), HelpListingSheet));
    EXPECT_TRUE(Application().Viewer()->Request(HELP_CONTEXT, HelpListingSheet));
    EXPECT_EQ(Application().Viewer()->CurrentTopic(), "sheet");
}

TEST_F(SheetTest, AWindows1252SheetIsNamedAsSuchAboveTheList) {
    // A spreadsheet's plain CSV export: 0xE9 is "é" and 0x96 "–" in
    // Windows-1252, and neither byte can start a UTF-8 character.
    const fs::path sheet = WriteSheet(File("export.csv"), "Name;Location;Price;MLS#\r\n"
                                                          "caf\xE9-row;Caf\xE9 Row \x96 North;310000;A17\r\n");
    bool ran = false;
    // Besides its encoding, this sheet separates its cells with semicolons and ends its lines with
    // CR LF, and its one row must still come out in the right columns.
    OpenSheet(sheet, [&](SheetWindow& window) {
        ran = true;
        ASSERT_TRUE(window.Notes()->isVisibleTo(&window));
        // The notes stand one to a line, with the encoding ahead of the column that no flyer has.
        const QStringList notes = window.Notes()->text().split(QLatin1Char('\n'));
        ASSERT_EQ(notes.size(), 2) << window.Notes()->text().toStdString();
        EXPECT_EQ(notes[0], "not UTF-8; read as Windows-1252");
        EXPECT_TRUE(notes[1].contains("\"MLS#\""));
        const std::vector<std::vector<QString>> expected{{"2", QString::fromUtf8("caf\u00E9-row"),
                                                          QString::fromUtf8("Caf\u00E9 Row \u2013 North"), "310000",
                                                          "Ready"}};
        EXPECT_EQ(Listed(window), expected);
    });
    EXPECT_TRUE(ran);
}

TEST_F(SheetTest, ASheetThatCannotBeUsedIsToldAndOpensNoWindow) {
    struct Case {
        const char* File;
        const char* Bytes; // "/": a folder, "|": a pipe nobody writes to
        const char* Text;
    };
    const Case cases[] = {
        {"typo.csv", "Name,Locaton\nelm,1 Elm\n", "unknown column \"Locaton\"; did you mean \"Location\"?"},
        {"folder.csv", "/", "Cannot open file!"},
        {"pipe.csv", "|", "Cannot open file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const fs::path path = File(c.File);
        // Makes the kind of path that Bytes asks for. Opening a pipe for reading normally waits
        // until somebody opens it for writing, so a reader that simply opened the path would hang
        // here instead of failing.
        if (std::string(c.Bytes) == "/")
            fs::create_directory(path);
        else if (std::string(c.Bytes) == "|")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            WriteSheet(path, c.Bytes);
        // Emptied for each case, so that a count of one means one message for this file.
        Boxes.clear();
        FileAnswer = Choose(path);
        Do(CM_FILEOPENSHEET);
        // Runs are counted by class name, here with its namespace.
        EXPECT_EQ(Ui.Runs("porchlit::SheetWindow"), 0);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_TRUE(Boxes[0].Text.contains(c.Text)) << Boxes[0].Text.toStdString();
        EXPECT_EQ(Boxes[0].Caption, c.File);
        EXPECT_EQ(Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION);
    }
}

TEST_F(SheetTest, OpenMakesAWindowOfEachReadyRowOrOfTheSelectedOnes) {
    const fs::path sheet = WriteSheet(File("week.csv"), WeekSheet);
    // Nothing selected: every ready row, in sheet order, and the window closes.
    OpenSheet(sheet, [](SheetWindow& window) { window.OpenButton()->click(); });
    EXPECT_EQ(Captions(), QStringList({"12-elm", "cafe-row"}));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Text(Active()->Record.Location), "Cafe Row");
    EXPECT_EQ(Text(Active()->Record.Price), "310000");
    EXPECT_EQ(Active()->State.Untitled, 1);
    EXPECT_EQ(MdiClient().DocumentCount, 0);

    // Selected rows only; a selected bad row is left out.
    OpenSheet(sheet, [](SheetWindow& window) {
        // Sheet rows 3 and 5; row 3 has the bad price, so one window opens.
        Select(window, {1, 2});
        window.OpenButton()->click();
    });
    // The windows opened earlier are still there, and a second window may carry the same name.
    EXPECT_EQ(Captions(), QStringList({"12-elm", "cafe-row", "cafe-row"}));

    // Only bad rows selected: told, and the window stays.
    bool open = false;
    OpenSheet(sheet, [&](SheetWindow& window) {
        // This time the click has nothing it can open. Visibility is noted inside the script,
        // because the window is closed once the script ends.
        Select(window, {1});
        window.OpenButton()->click();
        open = window.isVisible();
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(Boxes.size(), 1u);
    // The message names the sheet row, 3, and not the list position, 1.
    EXPECT_EQ(Boxes[0].Text, "Row 3 is not ready:\rPrice is not a number: \"abc\"");
    EXPECT_EQ(MdiClient().Children().size(), 3);

    // Without a Name column a row's window is SHEET-ROW.
    const fs::path unnamed = WriteSheet(File("open.house.csv"), "Location\n1 Elm\n\n3 Oak\n");
    // Only the last suffix goes, so "open.house.csv" gives "open.house". The blank third line
    // still counts, which makes the rows 2 and 4.
    OpenSheet(unnamed, [](SheetWindow& window) { window.OpenButton()->click(); });
    // Skips the three windows opened earlier in the test.
    EXPECT_EQ(Captions().mid(3), QStringList({"open.house-2", "open.house-4"}));
    FileAnswer = nullptr;
    Do(CM_FILESAVEAS);
    EXPECT_EQ(FileDialogs.back().Name, "open.house-4.PLT");
}

TEST_F(SheetTest, RowsStartFromTheActiveFlyerOnlyWhenAsked) {
    const fs::path sheet = WriteSheet(File("week.csv"), "Name,Price\nelm,250000\n");
    Do(CM_FILENEW);
    // Differs from the built-in default, so the realtor line of the new window tells which flyer
    // the row started from.
    SetText(Active()->Record.Realtor, "Offered by: Ann Lee");
    const FlyerRecord defaults = BuiltinDefaults(); // no settings file: the built-in defaults
    const std::string settings(Text(defaults.Realtor));
    for (const bool fromActive : {false, true}) {
        SCOPED_TRACE(fromActive ? "from the active flyer" : "from the settings");
        OpenSheet(sheet, [fromActive](SheetWindow& window) {
            EXPECT_TRUE(window.StartFromActive()->isEnabled());
            EXPECT_FALSE(window.StartFromActive()->isChecked());
            if (fromActive) {
                // Changing the starting flyer means the rows have to be read again, so the script
                // waits for them before it goes on.
                window.StartFromActive()->setChecked(true);
                ASSERT_TRUE(WaitFor([&] { return window.Loaded(); }));
            }
            ASSERT_EQ(window.Model().rowCount(), 1);
            window.OpenButton()->click();
        });
        ASSERT_EQ(Active()->windowTitle(), "elm");
        // The sheet's own column wins in both rounds; the starting flyer supplies just the fields
        // that the sheet does not have.
        EXPECT_EQ(Text(Active()->Record.Price), "250000");
        EXPECT_EQ(std::string(Text(Active()->Record.Realtor)), fromActive ? "Offered by: Ann Lee" : settings);
        // The next sheet window finds the row's window active; back to the first flyer.
        MdiClient().setActiveSubWindow(MdiClient().Children().first());
    }
}

TEST_F(SheetTest, PrintAllSendsTheReadyRowsAsOneJobInSheetOrder) {
    const fs::path sheet = WriteSheet(File("week.csv"), WeekSheet);
    const QString pdf = Dir.filePath("week.pdf");
    PrintTo(pdf);
    QString progressTitle;
    Ui.OnProgress = [&](QProgressDialog& progress) { progressTitle = progress.windowTitle(); };
    OpenSheet(sheet, [](SheetWindow& window) {
        // Unlike Open, printing leaves the sheet window up.
        window.PrintButton()->click();
        EXPECT_TRUE(window.isVisible());
    });
    // One dialog for both rows, since they go out as a single job.
    EXPECT_EQ(Ui.Runs("QPrintDialog"), 1);
    EXPECT_EQ(progressTitle, "Printing");
    EXPECT_TRUE(Boxes.empty());
    // Two ready rows of three: two pages, row 2's then row 5's.
    ASSERT_EQ(Pages(pdf), 2);
    EXPECT_TRUE(PageText(pdf, 1).contains("12 Elm Street"));
    EXPECT_TRUE(PageText(pdf, 2).contains("Cafe Row"));
    // Printing rows does not open them as documents.
    EXPECT_TRUE(MdiClient().Children().isEmpty());
}

TEST_F(SheetTest, CancelInThePrintingBoxStopsBetweenPages) {
    std::string text = "Name,Location\n";
    for (int i = 1; i <= 6; ++i)
        text += "h" + std::to_string(i) + "," + std::to_string(i) + " Elm\n";
    const fs::path sheet = WriteSheet(File("six.csv"), text);
    const QString pdf = Dir.filePath("six.pdf");
    PrintTo(pdf);
    int pagesWhenCancelled = -1;
    // The progress box has its bar as a child; following the bar's value lets the test cancel at a
    // chosen point of the job.
    Ui.OnProgress = [&](QProgressDialog& progress) {
        auto* bar = progress.findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        // The box is given as the context object, so the connection ends with it and the lambda
        // cannot run on a box that is gone.
        QObject::connect(bar, &QProgressBar::valueChanged, &progress, [&progress, &pagesWhenCancelled](int value) {
            // Cancels when the bar reaches 2 of the 6 rows. The second condition keeps the cancel
            // from being repeated if that value is reported again.
            if (value == 2 && pagesWhenCancelled < 0) {
                pagesWhenCancelled = value;
                progress.cancel();
            }
        });
    };
    OpenSheet(sheet, [](SheetWindow& window) { window.PrintButton()->click(); });
    EXPECT_EQ(pagesWhenCancelled, 2);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "\"six.csv\" was not printed.\rPrinting was cancelled.");
    EXPECT_FALSE(QFile::exists(pdf)); // a job cut short leaves no file
}

TEST_F(SheetTest, SavePdfsWritesAFileForEachReadyRowAndTellsWhatWasSkipped) {
    const fs::path sheet = WriteSheet(File("week.csv"), WeekSheet);
    const fs::path out = File("flyers");
    fs::create_directory(out);
    QString progressTitle, progressLabel;
    Ui.OnProgress = [&](QProgressDialog& progress) {
        progressTitle = progress.windowTitle();
        progressLabel = progress.labelText();
    };
    OpenSheet(sheet, [&](SheetWindow& window) {
        // Replaces the answer that chose the sheet, so the folder dialog opened by the button gets
        // this one. It also checks the dialog before answering.
        FileAnswer = [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
            EXPECT_EQ(dialog.windowTitle(), "Save PDFs");
            // The first time, the sheet's own folder.
            EXPECT_EQ(dialog.directory().absolutePath(), Dir.path());
            dialog.setDirectory(QString::fromStdString(out.string()));
            NameBox(dialog)->setText(QString::fromStdString(out.string()));
            return true;
        };
        window.PdfButton()->click();
        EXPECT_TRUE(window.isVisible());
    });
    EXPECT_EQ(progressTitle, "Save PDFs");
    // The total counts the ready rows, so it is 2 although the sheet lists three.
    EXPECT_EQ(progressLabel, "0 of 2");
    EXPECT_EQ(Pages(QString::fromStdString((out / "12-elm.pdf").string())), 1);
    EXPECT_EQ(Pages(QString::fromStdString((out / "cafe-row.pdf").string())), 1);
    // The two PDFs are all there is in the folder: no leftovers from writing, and nothing for the
    // bad row.
    EXPECT_EQ(test::EntriesIn(out), 2u);
    ASSERT_EQ(Boxes.size(), 1u);
    // The report uses "\r" between its lines and names the skipped row by its sheet number.
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("2 flyers were written to %1.\r1 row was skipped:\r"
                                            "Row 3: Price is not a number: \"abc\"")
                                 .arg(QString::fromStdString(out.string())));
    EXPECT_EQ(Boxes[0].Caption, "Save PDFs");
}

TEST_F(SheetTest, StoppingSavePdfsKeepsTheFilesWrittenWhole) {
    std::string text = "Name,Location\n";
    // Enough rows that a stop near the start still leaves some unwritten.
    const int rows = 40;
    for (int i = 1; i <= rows; ++i)
        text += "h" + std::to_string(i) + "," + std::to_string(i) + " Elm\n";
    const fs::path sheet = WriteSheet(File("forty.csv"), text);
    const fs::path out = File("flyers");
    fs::create_directory(out);
    Ui.OnProgress = [](QProgressDialog& progress) {
        auto* bar = progress.findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        QObject::connect(bar, &QProgressBar::valueChanged, &progress, [&progress](int value) {
            // Stops at the first progress reported. How many files exist by then is not fixed, so
            // the test counts them instead of expecting a number.
            if (value > 0)
                progress.cancel();
        });
    };
    OpenSheet(sheet, [&](SheetWindow& window) {
        FileAnswer = [&](QFileDialog& dialog) {
            NameBox(dialog)->setText(QString::fromStdString(out.string()));
            return true;
        };
        window.PdfButton()->click();
    });
    int written = 0;
    for (const auto& file : fs::directory_iterator(out)) {
        ++written;
        // A file cut off halfway would not read as a PDF of one page.
        EXPECT_EQ(Pages(QString::fromStdString(file.path().string())), 1) << file.path();
    }
    EXPECT_GT(written, 0);
    EXPECT_LT(written, rows);
    ASSERT_EQ(Boxes.size(), 1u);
    // %1 occurs twice and the first arg() fills both places, so the number in "Stopped after" and
    // the number of flyers written have to agree with the files counted.
    EXPECT_TRUE(Boxes[0].Text.startsWith(QStringLiteral("Stopped after %1 of %2.\r%1 flyer").arg(written).arg(rows)))
        << Boxes[0].Text.toStdString();
}

TEST_F(SheetTest, AHeaderWithoutListingsLeavesNothingToDo) {
    // The second line has a comma but no content, so it counts as blank and not as a bad row.
    const fs::path sheet = WriteSheet(File("empty.csv"), "Name,Location\n,\n");
    bool ran = false;
    OpenSheet(sheet, [&](SheetWindow& window) {
        ran = true;
        EXPECT_EQ(window.Model().rowCount(), 0);
        EXPECT_EQ(window.Status()->text(), "No listings.");
        // The three buttons that work on rows are disabled; Close stays available so that the
        // window can be left.
        for (QPushButton* button : {window.OpenButton(), window.PrintButton(), window.PdfButton()})
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(window.CloseButton()->isEnabled());
    });
    EXPECT_TRUE(ran);
}

TEST_F(SheetTest, OpeningManyRowsAsksFirst) {
    // 21 ready rows: one more than open without a question.
    std::string text = "Name\n";
    for (int i = 1; i <= 21; ++i)
        text += "h" + std::to_string(i) + "\n";
    const fs::path sheet = WriteSheet(File("many.csv"), text);
    QString progressTitle;
    Ui.OnProgress = [&](QProgressDialog& progress) { progressTitle = progress.windowTitle(); };
    // No comes first. The 21 windows counted after both rounds then also show that No opened none
    // of them.
    for (const int answer : {IDNO, IDYES}) {
        Boxes.clear();
        // The reply that the next message box receives.
        Answers = {answer};
        OpenSheet(sheet, [](SheetWindow& window) { window.OpenButton()->click(); });
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "Open 21 flyers, each in a window of its own?");
        EXPECT_EQ(Boxes[0].Style, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_EQ(progressTitle, "Opening flyers");
    ASSERT_EQ(MdiClient().Children().size(), 21);
    EXPECT_EQ(Captions().first(), "h1");
    EXPECT_EQ(Captions().last(), "h21");
}

TEST_F(SheetTest, SavePdfsAsksBeforeReplacingAndNeverWritesThroughALink) {
    const fs::path sheet = WriteSheet(File("week.csv"), WeekSheet);
    const fs::path out = File("flyers");
    const fs::path elsewhere = File("elsewhere.pdf");
    fs::create_directory(out);
    // One flyer's name is already taken by an ordinary file and the other's by a link that leads
    // out of the folder.
    std::ofstream(out / "12-elm.pdf") << "old";
    std::ofstream(elsewhere) << "not a flyer";
    fs::create_symlink(elsewhere, out / "cafe-row.pdf");
    QStringList proposed; // the folder each folder dialog started in
    // Goes through the whole path from menu to folder dialog, so that the second call shows which
    // folder was remembered from the first.
    auto savePdfs = [&] {
        OpenSheet(sheet, [&](SheetWindow& window) {
            FileAnswer = [&](QFileDialog& dialog) {
                proposed << dialog.directory().absolutePath();
                NameBox(dialog)->setText(QString::fromStdString(out.string()));
                return true;
            };
            window.PdfButton()->click();
        });
    };
    const QString folder = QString::fromStdString(out.string());

    Answers = {IDNO};
    savePdfs();
    ASSERT_EQ(Boxes.size(), 1u);
    // Two names are taken, but the question speaks of one: the link is not counted as a file to
    // replace.
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("One of the PDFs already exists in %1.\rReplace it?").arg(folder));
    EXPECT_EQ(ReadBytes(out / "12-elm.pdf"), "old");

    Boxes.clear();
    Answers = {IDYES};
    savePdfs();
    // The question first, then the report.
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Pages(QString::fromStdString((out / "12-elm.pdf").string())), 1);
    // The file behind the link keeps its contents and the link itself stays; the row is reported
    // as skipped.
    EXPECT_EQ(ReadBytes(elsewhere), "not a flyer");
    EXPECT_TRUE(fs::is_symlink(out / "cafe-row.pdf"));
    EXPECT_EQ(Boxes[1].Text, QStringLiteral("1 flyer was written to %1.\r2 rows were skipped:\r"
                                            "Row 3: Price is not a number: \"abc\"\r"
                                            "Row 5: %1/cafe-row.pdf is a symbolic link")
                                 .arg(folder));
    EXPECT_EQ(Boxes[1].Style, MB_OK | MB_ICONEXCLAMATION);
    // The sheet's folder first, then the folder the PDFs went to.
    EXPECT_EQ(proposed, QStringList({Dir.path(), folder}));
}

TEST_F(SheetTest, APdfThatCannotBeWrittenIsToldWithItsReason) {
    const fs::path sheet = WriteSheet(File("week.csv"), WeekSheet);
    const fs::path out = File("flyers");
    // Creates the output folder as well, being its parent.
    fs::create_directories(out / "12-elm.pdf"); // a folder where a flyer's file would go
    const QString folder = QString::fromStdString(out.string());
    // The folder under the flyer's name counts as an existing PDF, so the question comes first and
    // the report is the second box.
    Answers = {IDYES}; // replace it
    OpenSheet(sheet, [&](SheetWindow& window) {
        FileAnswer = [&](QFileDialog& dialog) {
            NameBox(dialog)->setText(folder);
            return true;
        };
        window.PdfButton()->click();
    });
    ASSERT_EQ(Boxes.size(), 2u);
    // The report goes from written to failed to skipped. A failure in writing is kept apart from a
    // row that was not ready.
    EXPECT_EQ(Boxes[1].Text, QStringLiteral("1 flyer was written to %1.\r1 flyer could not be written:\r"
                                            "%1/12-elm.pdf: not a regular file\r1 row was skipped:\r"
                                            "Row 3: Price is not a number: \"abc\"")
                                 .arg(folder));
    EXPECT_TRUE(fs::is_directory(out / "12-elm.pdf"));
    // The first flyer's failure does not keep the next one from being written.
    EXPECT_EQ(Pages(QString::fromStdString((out / "cafe-row.pdf").string())), 1);
}

TEST_F(SheetTest, BadRowsShowTheirCellsEscapedAndNamedAsTheirFilesWouldBe) {
    // The reason is the reader's own, as porchlit-render gives it.
    struct Case {
        const char* File;
        std::string Bytes;
        std::vector<QString> Shown; // row, Name, Location, Sales Price
    };
    const Case cases[] = {
        {"ctl.csv", "Name,Location\nbad\x1b[31mname,1 Elm\n", {"2", "bad\\x1B[31mname", "1 Elm", ""}},
        {"no.names.csv", "Location,Sales Price\n1 Elm,-5\n", {"2", "no.names-2", "1 Elm", "-5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // Reads the same bytes without any window, so the reason expected in the list is the
        // reader's own text and not a copy kept in the test.
        const Listing read = ReadListing(c.Bytes, BuiltinDefaults());
        ASSERT_EQ(read.Rows.size(), 1u);
        // A bad row has a reason in place of a flyer.
        ASSERT_FALSE(read.Rows[0].Flyer);
        // The four cells given in the case are completed with the reason as the fifth, the status
        // column. In the first case the control byte 0x1B has to show as the four characters \x1B.
        std::vector<QString> expected = c.Shown;
        expected.push_back(QString::fromStdString(read.Rows[0].Reason));
        std::vector<std::vector<QString>> listed;
        OpenSheet(WriteSheet(File(c.File), c.Bytes), [&](SheetWindow& window) { listed = Listed(window); });
        EXPECT_EQ(listed, std::vector<std::vector<QString>>{expected});
    }
}

} // namespace
} // namespace porchlit::test
