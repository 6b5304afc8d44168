/*
 * Tests that start the real renderer as a separate process and judge it by exit code, standard
 * output, standard error and the files it leaves. Documents or settings are first written to the
 * fixture's temporary folder, then the program runs there with relative names. Where a result has
 * to match computed data, the test calls the same library functions in its own process and
 * compares, so these checks cover how the program carries data through rather than the arithmetic
 * itself. Fixed literals pin down wording, sizes and counts. Exit code 0 means done, 1 that some
 * document or output failed, and 2 that the command line was refused.
 */
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

#include "analysis/loan_analysis.h"
#include "flyer/ansi.h"
#include "flyer/document.h"
#include "flyer/record_image.h"
#include "flyer/settings.h"
#include "render/flyer_page.h"
#include "render_cli_fixture.h"

namespace porchlit {
namespace {

// An absent figure must appear as JSON null; a present one must be an object holding both the raw
// number and its formatted text. The number is compared exactly, so the JSON has to carry the
// double without rounding. The ASSERT leaves only this helper: the calling test goes on, and
// `what` tells which figure failed.
void ExpectFigure(const QJsonValue& json, const std::optional<double>& figure, const char* what) {
    if (!figure) {
        EXPECT_TRUE(json.isNull()) << what;
        return;
    }
    ASSERT_TRUE(json.isObject()) << what;
    EXPECT_EQ(json[QStringLiteral("value")].toDouble(), *figure) << what;
    EXPECT_EQ(json[QStringLiteral("text")].toString().toStdString(), FormatMoney(*figure)) << what;
}

TEST_F(RenderCli, DumpsRecordAndAnalysisOfOneDocument) {
    WriteDocumentFile("house.plt");
    Result r = Run({"--ini", "none.ini", "--dump", "--analysis", "house.plt"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    // Has to be an ASSERT, since taking the first line of an empty list below would be out of
    // range.
    ASSERT_EQ(r.Lines().size(), 1);
    QJsonObject line = r.Lines()[0];
    EXPECT_EQ(line["document"].toString(), "house.plt");

    QJsonObject record = line["record"].toObject();
    // The document stores the Windows-1252 bytes E9 and 97; in the JSON they must have become
    // U+00E9 and U+2014.
    EXPECT_EQ(record["Location"].toString(), QString::fromUtf8("Caf\u00E9 Row \u2014 North"));
    EXPECT_EQ(record["Realtor"].toString(), "Offered by:  R. E. Alty\r\nThe Real Estate Realty Company");
    // The fallback of -1 makes a missing or non-numeric key fail, where the usual fallback of 0
    // would pass as a cleared flag.
    EXPECT_EQ(record["IncludeFHA"].toInt(-1), 0); // repaired from 2
    EXPECT_EQ(record["IncludeARM"].toInt(-1), 1);
    EXPECT_EQ(record["Price"].toString(), "100000");
    EXPECT_EQ(record.size(), 37); // 36 fields and the fonts
    QJsonArray fonts = record["Fonts"].toArray();
    ASSERT_EQ(fonts.size(), 10);
    QJsonObject title = fonts[0].toObject();
    // QJsonObject returns its keys sorted, so this list has to stay in alphabetical order.
    EXPECT_EQ(title.keys(), (QStringList{"CharSet", "Color", "FaceName", "PointSize", "Style"}));
    EXPECT_EQ(title["FaceName"].toString(), "Arial");
    EXPECT_EQ(title["Color"].toInt(), 255);
    EXPECT_EQ(title["PointSize"].toInt(), 24);
    EXPECT_EQ(title["Style"].toInt(), 2);

    LoanAnalysis expected = AnalyseLoans(Expected("house.plt"));
    QJsonObject analysis = line["analysis"].toObject();
    EXPECT_EQ(analysis["SalesPrice"].toDouble(), expected.SalesPrice);
    EXPECT_EQ(analysis["IncomeRowShown"].toBool(), expected.IncomeRowShown);
    QJsonArray groups = analysis["groups"].toArray();
    // Also guards the loop below, which indexes `kinds` by group and has names for just two.
    ASSERT_EQ(groups.size(), 2); // no FHA group after the repair
    const char* kinds[] = {"Fixed", "ARM"};
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const AnalysisGroup& want = expected.Groups[g];
        QJsonObject group = groups[g].toObject();
        EXPECT_EQ(group["kind"].toString(), kinds[g]);
        EXPECT_EQ(group["GroupHeading"].toString().toStdString(), AnsiToUtf8(want.GroupHeading));
        QJsonArray columns = group["columns"].toArray();
        ASSERT_EQ(columns.size(), qsizetype(want.Columns.size()));
        for (qsizetype c = 0; c < columns.size(); ++c) {
            QJsonObject column = columns[c].toObject();
            // Levels count from one: the column at index 0 must say 1.
            EXPECT_EQ(column["level"].toInt(), c + 1);
            EXPECT_EQ(column["SubHeading"].toString().toStdString(), AnsiToUtf8(want.Columns[c].SubHeading));
            ExpectFigure(column["CashToClose"], want.Columns[c].CashToClose, "CashToClose");
            ExpectFigure(column["MonthlyTotal"], want.Columns[c].MonthlyTotal, "MonthlyTotal");
            ExpectFigure(column["MonthlyIncome"], want.Columns[c].MonthlyIncome, "MonthlyIncome");
        }
    }
    EXPECT_TRUE(groups[1].toObject()["columns"].toArray()[0].toObject()["MonthlyTotal"].isNull()); // qualifying rate 0
}

// With no document named, the dump still gives one line, its document null and its record filled
// from the settings file. `Title=no` there arrives as IncludeTitle 0.
TEST_F(RenderCli, NewRecordComesFromTheSettingsFile) {
    WriteFile("my.ini", "[Property]\r\nLocation=9 Elm Court\r\n[Include]\r\nTitle=no\r\n");
    Result r = Run({"--ini", "my.ini", "--dump", "--sections"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    ASSERT_EQ(r.Lines().size(), 1);
    QJsonObject line = r.Lines()[0];
    EXPECT_TRUE(line["document"].isNull());
    EXPECT_FALSE(line.contains("analysis"));
    EXPECT_EQ(line["record"].toObject()["Location"].toString(), "9 Elm Court");
    EXPECT_EQ(line["record"].toObject()["IncludeTitle"].toInt(-1), 0);

    // The sections are the Qt surface's own layout.
    FlyerRecord record;
    ReadSettings(record, Path("my.ini").toStdString());
    SectionRects sections = MeasureSections(record, {"", ""});
    QJsonArray json = line["sections"].toArray();
    ASSERT_EQ(json.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(json[i].toArray(),
                  (QJsonArray{sections[i].Left, sections[i].Top, sections[i].Right, sections[i].Bottom}))
            << i;
    // The title was switched off in the settings, and its section stays in the list as an empty
    // rectangle, so the later sections keep their index.
    EXPECT_EQ(json[0].toArray(), (QJsonArray{0, 0, 0, 0}));
    // A fixed position, because the loop above would still pass if the program and the library
    // drifted together.
    EXPECT_EQ(sections[SlotProperty].Top, 3280);
}

// The good document comes last on purpose: its line of output proves that the run went on after
// both failures, although the exit code stays 1.
TEST_F(RenderCli, BadDocumentsAreReportedAndTheOthersStillDone) {
    WriteDocumentFile("good.plt");
    WriteFile("short.plt", QByteArray(1423, '\0'));
    Result r = Run({"--ini", "none.ini", "--analysis", "missing.plt", "short.plt", "good.plt"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "missing.plt: Cannot open file!\nshort.plt: Is not an Porchlit file, wrong size!\n");
    ASSERT_EQ(r.Lines().size(), 1);
    EXPECT_EQ(r.Lines()[0]["document"].toString(), "good.plt");
}

TEST_F(RenderCli, UsageErrorsExitWithTwoAndTheUsage) {
    WriteDocumentFile("a.plt");
    // The dpi values lie one step outside each limit, then at zero and at a word. Naming a.plt
    // twice gives two documents to options that take a single one. U+2713 has no Windows-1252
    // code, unlike the euro sign that a later test passes as part of a company name.
    const QStringList cases[] = {
        {"--bogus"},
        {"-o", "flyer.txt"},
        {"--dpi", QString::number(MinDpi - 1)},
        {"--dpi", QString::number(MaxDpi + 1)},
        {"--dpi", "0"},
        {"--dpi", "many"},
        {"--format", "png"},
        {"--output-dir", "out", "--format", "tiff", "a.plt"},
        {"--output-dir", "out"},
        {"-o", "x.pdf", "a.plt", "a.plt"},
        {"--save", "x.plt", "a.plt", "a.plt"},
        {"--owner-name", QString::fromUtf8("Pat \u2713")},
        {"--data", "s.csv", "a.plt", "a.plt"},
        {"--data", "s.csv", "-o", "x.pdf"},
        {"--data", "s.csv", "--save", "x.plt"},
        {"--combine", "x.pdf"},
        {"--combine", "x.pdf", "--output-dir", "out", "a.plt"},
    };
    for (const QStringList& args : cases) {
        Result r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Err.contains("Usage:")) << r.Err.toStdString();
        EXPECT_TRUE(r.Out.isEmpty());
    }
    // Several refused cases name x.pdf, so its absence shows that they were turned down before
    // anything was written.
    EXPECT_FALSE(QFile::exists(Path("x.pdf")));
    Result help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains("--output-dir"));
}

TEST_F(RenderCli, ArgumentsThatAreNotUtf8AreRefused) {
    // Such a name would reach the file system as another name (U+FFFD in
    // place of the byte), so the flyer would land under a name not asked for.
    QProcess p;
    p.setWorkingDirectory(Dir.path());
    // The shell's printf turns octal 351 into the lone byte E9, which is not valid UTF-8. The
    // program's path is passed as `$0`, and `exec` puts it in the shell's place, so the exit code
    // read below is the renderer's own.
    p.start("/bin/sh", {"-c", "exec \"$0\" --ini none.ini -o \"$(printf 'caf\\351.pdf')\"",
                        QStringLiteral(PORCHLIT_BIN_DIR "/porchlit-render")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Usage:"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{});
}

// Whitespace is collapsed, so a sentence that wraps on the page can be searched for as one string.
// If pdftotext cannot run, the result is empty and the caller's text checks fail.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

TEST_F(RenderCli, RendersOneFlyerWithTheBankerFromOptionsOrSettings) {
    WriteFile("owner.ini", "[Owner]\r\nName=Ini Name\r\nCompany=Ini Co\r\n");
    Result r = Run({"--ini", "owner.ini", "--owner-company", QString::fromUtf8("Crédit \u20AC Co"), "-o", "f.pdf"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty()) << "no JSON unless asked for";
    QString text = PdfText(Path("f.pdf"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("For more information, contact Ini Name at Crédit \u20AC Co.")))
        << text.toStdString();
    // Each option stands alone over the settings file's value.
    r = Run({"--ini", "owner.ini", "--owner-name", "Opt Name", "-o", "g.pdf"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    text = PdfText(Path("g.pdf"));
    EXPECT_TRUE(text.contains("For more information, contact Opt Name at Ini Co.")) << text.toStdString();

    // The upper-case extension must select PNG just as well. A page of 8.5 by 11 inches at 100 dpi
    // gives 850 by 1100 pixels.
    r = Run({"--ini", "none.ini", "-o", "f.PNG", "--dpi", "100"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(QImage(Path("f.PNG"), "PNG").size(), QSize(850, 1100));
}

TEST_F(RenderCli, OutputDirRendersEveryDocument) {
    WriteDocumentFile("one.plt");
    WriteDocumentFile("two.flyer.plt");
    QDir().mkpath(Path("other"));
    WriteDocumentFile("other/one.plt");
    // The output folder does not exist yet, so the program has to create it. Only the last
    // extension is replaced: two.flyer.plt becomes two.flyer.png. The folder part of other/one.plt
    // is dropped, which makes it clash with one.plt.
    Result r = Run({"--ini", "none.ini", "--output-dir", "out", "--format", "png", "--dpi", "20", "one.plt",
                    "two.flyer.plt", "other/one.plt"});
    EXPECT_EQ(r.ExitCode, 1); // the second one.plt would overwrite the first
    EXPECT_TRUE(r.Err.startsWith("other/one.plt: ")) << r.Err.toStdString();
    EXPECT_EQ(QImage(Path("out/one.png")).size(), PagePixelSize(20));
    EXPECT_EQ(QImage(Path("out/two.flyer.png")).size(), PagePixelSize(20));
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files).size(), 2);

    // Without the clash the batch succeeds, and without `--format` it writes PDF.
    r = Run({"--ini", "none.ini", "--output-dir", "pdfs", "one.plt", "two.flyer.plt"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(QDir(Path("pdfs")).entryList(QDir::Files), (QStringList{"one.pdf", "two.flyer.pdf"}));
}

TEST_F(RenderCli, SavesDocumentAndSettings) {
    WriteDocumentFile("house.plt");
    Result r = Run({"--ini", "none.ini", "--save", "copy.plt", "--save-ini", "new.ini", "house.plt"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty());

    FlyerRecord expected = Expected("house.plt");
    QFile copy(Path("copy.plt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    RecordImage image = ToImage(expected);
    // The saved copy must equal the record as loaded, byte for byte, not the source file:
    // house.plt was written with IncludeFHA 2, and the copy holds the repaired 0.
    EXPECT_EQ(copy.readAll(), QByteArray(reinterpret_cast<const char*>(image.data()), image.size()));

    // Reading the new settings file back shows that the document's values were stored, with the
    // repaired flag among them.
    FlyerRecord stored;
    ReadSettings(stored, Path("new.ini").toStdString());
    EXPECT_EQ(Text(stored.Location), Text(expected.Location));
    EXPECT_EQ(stored.IncludeFHA, 0);
}

} // namespace
} // namespace porchlit
