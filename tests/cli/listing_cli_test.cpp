/*
 * The tests run the command-line program on CSV sheets, one flyer per row, and check the exit
 * code, the output streams and the files left behind. A test writes its inputs into the fixture's
 * directory, starts the program with Run and reads the results back as JSON lines, images or,
 * through the poppler tools, PDF text and properties. Each row is typed over a base, which is a
 * document or the settings. Exit code 0 is expected where everything was made, 1 where something
 * failed or was left out, and 2 for a header that cannot be used.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "flyer/document.h"
#include "flyer/record_image.h"
#include "flyer/settings.h"
#include "render_cli_fixture.h"

namespace porchlit {
namespace {

// A poppler tool's standard output (pdfinfo, pdftotext).
QString ToolOutput(const QString& tool, const QStringList& args) {
    QProcess p;
    // The tool's exit status is not looked at: if it cannot start, the text is empty, and the
    // caller's check on the text fails.
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ListingCli : public RenderCli {
protected:
    void WriteRecord(const QString& name, const FlyerRecord& record) const {
        // ASSERT_TRUE needs a function returning void and leaves only this helper; the test itself
        // goes on after a failed write.
        DocumentState state;
        ASSERT_TRUE(WriteDocument(Path(name).toStdString(), record, state));
    }

    // A base unlike the defaults, so that what a row keeps can be seen.
    FlyerRecord Base() const {
        FlyerRecord record;
        // The runs compared with this record are given the same settings name, none.ini; the lines
        // below then move the record away from those values.
        ReadSettings(record, Path("none.ini").toStdString());
        SetText(record.SpecialAd, "Base ad\r\nsecond line");
        SetText(record.Location, "Base Location");
        record.Fonts[SlotTitle].Color = 0x0000FF;
        record.IncludeDisclaimer = 0;
        return record;
    }

    // The "document" value names the source, sheet.csv:2 against elm.plt, and so differs even for
    // equal flyers. The line comes by value, so the caller's object keeps it.
    static QJsonObject WithoutDocument(QJsonObject line) {
        line.remove("document");
        return line;
    }

    // The count is what follows the six characters of "Pages:" in pdfinfo's output. Without such a
    // line the result is -1, which no expected count equals.
    static int PdfPages(const QString& pdf) {
        for (const QString& line : ToolOutput("pdfinfo", {pdf}).split('\n'))
            if (line.startsWith("Pages:"))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
};

// Each row is the base with the row's cells typed over it: the same
// records written as documents give the same JSON and the same pixels.
TEST_F(ListingCli, RowsGiveTheFlyersOfTheSameRecordsAsDocuments) {
    WriteRecord("base.plt", Base());
    // Empty cells keep the base's value: ash changes only the price, and oak keeps the tax rate
    // and the interest. The quoted Realtor cell holds a bare LF, so elm's row covers two physical
    // lines.
    WriteFile("sheet.csv", "Name,Location,Price,TaxRate,FixedInterest,IncludeFHA,Realtor\r\n"
                           "elm,\"12 Elm St, Ourtown\",\"$250,000\",1.1,6.5,0,\"Offered by: Ann\nAnn Realty\"\r\n"
                           "oak,Caf\xC3\xA9 Row,180000,,,1,\r\n"
                           "ash,,95000,,,,\r\n");
    FlyerRecord elm = Base(), oak = Base(), ash = Base();
    SetText(elm.Location, "12 Elm St, Ourtown");
    SetText(elm.Price, "250000"); // the $ and the grouping go
    SetText(elm.TaxRate, "1.1");
    SetText(elm.FixedInterest, "6.5");
    elm.IncludeFHA = 0;
    // The bare LF in the cell becomes CR LF in the record. In the next line the sheet's two UTF-8
    // bytes C3 A9 have become the single byte E9.
    SetText(elm.Realtor, "Offered by: Ann\r\nAnn Realty");
    SetText(oak.Location, "Caf\xE9 Row");
    SetText(oak.Price, "180000");
    oak.IncludeFHA = 1;
    SetText(ash.Price, "95000");
    WriteRecord("elm.plt", elm);
    WriteRecord("oak.plt", oak);
    WriteRecord("ash.plt", ash);

    const QStringList parts{"--ini", "none.ini", "--dump", "--analysis", "--sections"};
    Result rows = Run(parts + QStringList{"--data", "sheet.csv", "base.plt"});
    Result documents = Run(parts + QStringList{"elm.plt", "oak.plt", "ash.plt"});
    ASSERT_EQ(rows.ExitCode, 0) << rows.Err.toStdString();
    ASSERT_EQ(documents.ExitCode, 0) << documents.Err.toStdString();
    ASSERT_EQ(rows.Lines().size(), 3);
    ASSERT_EQ(documents.Lines().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The header is row 1, so the first listing is row 2. Rows are counted, not physical
        // lines: oak is sheet.csv:3 in spite of the line break within elm's row.
        EXPECT_EQ(rows.Lines()[i]["document"].toString(), QStringLiteral("sheet.csv:%1").arg(i + 2));
        EXPECT_EQ(WithoutDocument(rows.Lines()[i]), WithoutDocument(documents.Lines()[i])) << "row " << i + 2;
    }

    rows = Run({"--ini", "none.ini", "--data", "sheet.csv", "base.plt", "--output-dir", "rows", "--format", "png",
                "--dpi", "100"});
    documents = Run({"--ini", "none.ini", "--output-dir", "docs", "--format", "png", "--dpi", "100", "elm.plt",
                     "oak.plt", "ash.plt"});
    ASSERT_EQ(rows.ExitCode, 0) << rows.Err.toStdString();
    ASSERT_EQ(documents.ExitCode, 0) << documents.Err.toStdString();
    EXPECT_EQ(QDir(Path("rows")).entryList(QDir::Files), (QStringList{"ash.png", "elm.png", "oak.png"}));
    for (const char* name : {"elm.png", "oak.png", "ash.png"}) {
        QImage row(Path("rows/") + name), document(Path("docs/") + name);
        // Two images that failed to load would compare equal, so one is checked first. Both are
        // then brought to one format, so that the comparison is about pixels.
        ASSERT_FALSE(row.isNull()) << name;
        EXPECT_EQ(row.convertToFormat(QImage::Format_RGB32), document.convertToFormat(QImage::Format_RGB32)) << name;
    }
}

TEST_F(ListingCli, WithoutABaseRowsStartFromTheSettings) {
    WriteFile("my.ini", "[Property]\r\nLocation=9 Elm Court\r\nPrice=1000\r\n");
    WriteFile("sheet.csv", "Price,Location\n2000,\n");
    // No document is named, so the base comes from my.ini: the empty Location cell keeps 9 Elm
    // Court, while the row's 2000 replaces the 1000.
    Result r = Run({"--ini", "my.ini", "--data", "sheet.csv", "--dump"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    ASSERT_EQ(r.Lines().size(), 1);
    QJsonObject record = r.Lines()[0]["record"].toObject();
    EXPECT_EQ(record["Location"].toString(), "9 Elm Court");
    EXPECT_EQ(record["Price"].toString(), "2000");
}

// Every row is typed over the base: without a whole base there is no row to
// make, and the run fails.
TEST_F(ListingCli, ABaseThatCannotBeReadStopsTheRun) {
    WriteFile("sheet.csv", "Name,Location\nelm,Elm Street\n");
    // One byte short of a whole record, so the file opens but its size is refused.
    WriteFile("short.plt", QByteArray(RecordSize - 1, '\0'));
    const std::pair<QString, QString> cases[] = {
        {"missing.plt", "missing.plt: Cannot open file!\n"},
        {"short.plt", "short.plt: Is not an Porchlit file, wrong size!\n"},
    };
    for (const auto& [base, told] : cases) {
        SCOPED_TRACE(base.toStdString());
        Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--output-dir", "out", "--dump", base});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(QString::fromLocal8Bit(r.Err), told);
        EXPECT_TRUE(r.Out.isEmpty());
        EXPECT_FALSE(QFile::exists(Path("out/elm.pdf")));
    }
}

TEST_F(ListingCli, BadRowsAreReportedAndSkippedTheOthersDone) {
    // The price in row 3 has 16 digits, one more than allowed, and row 4 lacks a cell. Rows 2 and
    // 5 must still be made, and their files keep the sheet's row numbers, so skipped rows leave
    // gaps.
    WriteFile("listings.csv", "Location,Price\n"
                              "Elm,1\n"
                              "Oak,1234567890123456\n"
                              "Ash\n"
                              "Fir,3\n");
    Result r = Run({"--ini", "none.ini", "--data", "listings.csv", "--output-dir", "out"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "listings.csv:3: Price is too long: at most 15 characters\n"
                     "listings.csv:4: the row has 1 cells, the header 2\n");
    // No Name column: SHEET-ROW.
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), (QStringList{"listings-2.pdf", "listings-5.pdf"}));

    // Only the last suffix of the sheet's name goes.
    WriteFile("june.2026.csv", "Location\nElm\n");
    r = Run({"--ini", "none.ini", "--data", "june.2026.csv", "--output-dir", "june"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(QDir(Path("june")).entryList(QDir::Files), (QStringList{"june.2026-2.pdf"}));
}

TEST_F(ListingCli, NamesNeverLeaveTheOutputDirectory) {
    // With out/sub in place the path sub/../../y really leads out of the directory, so its refusal
    // cannot be due to a missing folder.
    QDir().mkpath(Path("out/sub"));
    WriteFile("sheet.csv", "Name\n../x\nsub/../../y\n..\nok\nok\n");
    Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--output-dir", "out"});
    EXPECT_EQ(r.ExitCode, 1);
    // Four messages for five rows: the three names that are paths, and the second "ok", which the
    // first already uses.
    EXPECT_EQ(r.Err.count('\n'), 4) << r.Err.toStdString();
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), (QStringList{"sheet.csv"}));
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), (QStringList{"ok.pdf"}));
    EXPECT_TRUE(QDir(Path("out/sub")).isEmpty());
}

TEST_F(ListingCli, ALinkInTheOutputDirectoryIsNotFollowed) {
    QDir().mkpath(Path("out"));
    WriteFile("elsewhere.pdf", "keep");
    // out/away.pdf points at elsewhere.pdf; writing through the link would replace the "keep" that
    // is read back below.
    ASSERT_TRUE(QFile::link(Path("elsewhere.pdf"), Path("out/away.pdf")));
    WriteFile("sheet.csv", "Name\naway\nok\n");
    Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--output-dir", "out"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.startsWith("sheet.csv:2: Not rendered: ")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.endsWith("away.pdf is a symbolic link\n")) << r.Err.toStdString();
    QFile kept(Path("elsewhere.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    EXPECT_TRUE(QFileInfo::exists(Path("out/ok.pdf")));
}

TEST_F(ListingCli, AHeaderThatCannotBeUsedWritesNothing) {
    WriteFile("sheet.csv", "Locaton,Price\nElm,1\n");
    for (const QStringList& output : {QStringList{"--output-dir", "out"}, QStringList{"--combine", "all.pdf"}}) {
        Result r = Run(QStringList{"--ini", "none.ini", "--data", "sheet.csv"} + output);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_TRUE(r.Err.contains("sheet.csv: unknown column \"Locaton\"; did you mean \"Location\"?"))
            << r.Err.toStdString();
        EXPECT_TRUE(r.Out.isEmpty());
        // AllEntries lists directories as well, so not even an empty "out" may remain. Both turns
        // share one directory, so a leftover of the first would also show in the second.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"sheet.csv"}));
    }
}

TEST_F(ListingCli, CombineMakesOnePagePerFlyerInOrder) {
    // Row 4 has text after its closing quote. It is reported, and the two rows before it still
    // make up the PDF.
    WriteFile("sheet.csv", "Location\nFirst Street\nSecond Street\n\"bad\"x\"\n");
    Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--combine", "rows.pdf"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.startsWith("sheet.csv:4: ")) << r.Err.toStdString();
    EXPECT_EQ(PdfPages(Path("rows.pdf")), 2);
    QString text = ToolOutput("pdftotext", {Path("rows.pdf"), "-"});
    // indexOf gives -1 for missing text, so a lost second street fails the comparison as well.
    EXPECT_TRUE(text.indexOf("First Street") >= 0 && text.indexOf("First Street") < text.indexOf("Second Street"));
    QString info = ToolOutput("pdfinfo", {Path("rows.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression("Title: +Porchlit flyers\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator: +Porchlit " PORCHLIT_VERSION "\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +612 x 792 pts"))) << info.toStdString();

    FlyerRecord record = Base();
    WriteRecord("a.plt", record);
    WriteRecord("b.plt", record);
    // The missing document is left out, and one named twice gets two pages: a, b and a again make
    // 3.
    r = Run({"--ini", "none.ini", "--combine", "docs.pdf", "a.plt", "missing.plt", "b.plt", "a.plt"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "missing.plt: Cannot open file!\n");
    EXPECT_EQ(PdfPages(Path("docs.pdf")), 3);

    // With no page to put into it, the PDF is not created at all.
    WriteFile("header-only.csv", "Location\n");
    r = Run({"--ini", "none.ini", "--data", "header-only.csv", "--combine", "none.pdf"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_FALSE(QFile::exists(Path("none.pdf")));
}

TEST_F(ListingCli, EveryPdfIsTitledWithItsLocation) {
    WriteFile("sheet.csv", "Name,Location\nelm,Caf\xC3\xA9 Row \xE2\x80\x94 North\n");
    Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--output-dir", "out"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    // Neither a sheet nor a document is given here, so the title is the Location the program
    // starts with.
    r = Run({"--ini", "none.ini", "-o", "one.pdf"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const std::pair<const char*, const char*> files[] = {{"out/elm.pdf", "Caf\u00E9 Row \u2014 North"},
                                                         {"one.pdf", "123 Main Street, Ourtown"}};
    for (const auto& [file, title] : files) {
        QString info = ToolOutput("pdfinfo", {Path(file)});
        // The label is matched with pdfinfo's padding and the title up to the line end, so a
        // shortened or longer title fails.
        EXPECT_TRUE(info.contains(QString::fromUtf8("Title:           ") + QString::fromUtf8(title) + "\n"))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Creator: +Porchlit " PORCHLIT_VERSION "\n"))) << info.toStdString();
    }
}

// A header and nothing to make: said, nothing written, exit 1, whatever
// the run would have written.
TEST_F(ListingCli, NoListingsInEveryMode) {
    WriteFile("sheet.csv", "Name,Location\r\n");
    // Rows whose cells are empty or hold only blanks count as no listing, so this sheet has to end
    // like the one with a header alone.
    WriteFile("blank.csv", "Name,Location\r\n,\r\n , \r\n");
    const QStringList modes[] = {{"--dump"},
                                 {"--dump", "--analysis", "--sections"},
                                 {"--output-dir", "out"},
                                 {"--output-dir", "out", "--format", "png"},
                                 {"--combine", "all.pdf"}};
    for (const char* sheet : {"sheet.csv", "blank.csv"}) {
        for (const QStringList& mode : modes) {
            SCOPED_TRACE((sheet + (" " + mode.join(' '))).toStdString());
            Result r = Run(QStringList{"--ini", "none.ini", "--data", sheet} + mode);
            EXPECT_EQ(r.ExitCode, 1);
            EXPECT_EQ(r.Err, QByteArray(sheet) + ": no listings\n");
            EXPECT_TRUE(r.Out.isEmpty());
            EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      (QStringList{"blank.csv", "sheet.csv"}));
        }
    }
}

// What the start of the sheet decided is told once, before the rows, and
// changes nothing of the outcome.
TEST_F(ListingCli, TheSheetsNotesGoToStderr) {
    // E9 followed by a blank is not valid UTF-8, hence the first note. Semicolons separate the
    // cells, and in "171.000,00" the points group and the comma is the decimal mark, giving
    // 171000.00.
    WriteFile("sheet.csv", "Name;Location;MLS#;Photo;Price\r\nelm;Caf\xE9 Row;123;p.jpg;\"171.000,00\"\r\n");
    Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--dump"});
    EXPECT_EQ(r.ExitCode, 0);
    // Columns unlike any field are named and passed over with exit code 0, whereas the near miss
    // "Locaton" ends a run with 2.
    EXPECT_EQ(r.Err, "sheet.csv: not UTF-8; read as Windows-1252\n"
                     "sheet.csv: ignored columns \"MLS#\", \"Photo\" (not flyer fields)\n");
    ASSERT_EQ(r.Lines().size(), 1);
    QJsonObject record = r.Lines()[0]["record"].toObject();
    EXPECT_EQ(record["Location"].toString(), QString::fromUtf8("Caf\u00E9 Row"));
    EXPECT_EQ(record["Price"].toString(), "171000.00");
}

// A pipe or standard input is read row by row; a directory or a device is
// refused at once, as documents are.
TEST_F(ListingCli, SheetFilesPipesAndStandardInput) {
    WriteFile("sheet.csv", "Location\nElm\n");
    QDir().mkpath(Path("folder"));
    const std::string sheet = Path("sheet.csv").toStdString(), zero = "/dev/zero";
    auto stdinFrom = [](const std::string& path) {
        // The path is captured by copy, because this function is called after stdinFrom has
        // returned. dup2 then makes the file descriptor 0 of the process it runs in.
        return [path] {
            int fd = ::open(path.c_str(), O_RDONLY);
            ::dup2(fd, 0);
        };
    };
    Result r = Run({"--ini", "none.ini", "--data", "-", "--output-dir", "out"}, stdinFrom(sheet));
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), (QStringList{"sheet-2.pdf"}));

    // /dev/zero has no end and no line break, so reading it as a sheet would never get past the
    // header. The last case reaches it through standard input.
    const std::pair<QStringList, QByteArray> refused[] = {
        {{"--data", "folder"}, "folder: Cannot open file!\n"},
        {{"--data", "/dev/zero"}, "/dev/zero: Cannot open file!\n"},
        {{"--data", "-"}, "-: Cannot open file!\n"},
    };
    for (const auto& [args, told] : refused) {
        SCOPED_TRACE(args.join(' ').toStdString());
        r = Run(QStringList{"--ini", "none.ini", "--dump"} + args, stdinFrom(zero));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, told);
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

// On a file system that ignores letter case the second would overwrite
// the first.
TEST_F(ListingCli, NamesDifferingInCaseOnlyAreOneName) {
    WriteFile("sheet.csv", "Name,Location\nElm,a\nELM,b\n");
    Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--output-dir", "out"});
    // The first row keeps the name and its letter case; the later one is refused, not renamed.
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "sheet.csv:3: Name \"ELM\" is used by an earlier row\n");
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), (QStringList{"Elm.pdf"}));
}

// Where the sheet's numbers do not show their decimal mark, the user's
// locale decides: "250.000" is a quarter million in German, 250 in C.
TEST_F(ListingCli, TheLocaleDecidesWhatTheNumbersDoNotShow) {
    QProcess localedef;
    // The locale is compiled into the test's own directory, so it need not be installed. The test
    // is skipped where localedef is missing, fails or takes over a minute.
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", Path("de_DE.UTF-8")});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here";
    WriteFile("sheet.csv", "Price;FixedInterest\n250.000;6\n");
    // LC_ALL overrides LC_NUMERIC, so if it stayed set, neither locale below would take effect.
    // LOCPATH makes glibc look for locales in the test's directory.
    Env.remove("LC_ALL");
    Env.insert("LOCPATH", Dir.path());
    const std::pair<const char*, const char*> locales[] = {{"de_DE.UTF-8", "250000"}, {"C", "250.000"}};
    for (const auto& [locale, price] : locales) {
        SCOPED_TRACE(locale);
        Env.insert("LC_NUMERIC", locale);
        Result r = Run({"--ini", "none.ini", "--data", "sheet.csv", "--dump"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        ASSERT_EQ(r.Lines().size(), 1);
        EXPECT_EQ(r.Lines()[0]["record"].toObject()["Price"].toString(), price);
    }
}

} // namespace
} // namespace porchlit
