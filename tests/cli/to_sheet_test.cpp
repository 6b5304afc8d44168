#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include "flyer/document.h"
#include "flyer/settings.h"
#include "render_cli_fixture.h"

namespace porchlit {
namespace {

class ToSheet : public RenderCli {
protected:
    void WriteRecord(const QString& name, const FlyerRecord& record) const {
        DocumentState state;
        ASSERT_TRUE(WriteDocument(Path(name).toStdString(), record, state));
    }

    // What --data starts every row from in these runs: the settings of a
    // missing file, the built-in defaults.
    FlyerRecord Settings() const {
        FlyerRecord record;
        ReadSettings(record, Path("none.ini").toStdString());
        return record;
    }

    // Page n of a PDF at 100 dpi, through poppler; null when there is none.
    QImage PdfPage(const QString& pdf, int page) const {
        QString prefix = Path(QStringLiteral("%1-page%2").arg(QFileInfo(pdf).completeBaseName()).arg(page));
        QString n = QString::number(page);
        QProcess p;
        p.start("pdftoppm", {"-r", "100", "-f", n, "-l", n, "-singlefile", "-png", Path(pdf), prefix});
        p.waitForFinished(30000);
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }
};

// Documents whose fonts are the base's and whose numbers are plain go into
// a sheet and come back as the same pages.
TEST_F(ToSheet, TheSheetGivesBackThePagesOfItsDocuments) {
    FlyerRecord elm = Settings(), oak = Settings(), ash = Settings();
    SetText(elm.Location, "Caf\xE9 Row \x97 North");
    SetText(elm.Price, "250000");
    SetText(elm.FixedInterest, "6.50");
    SetText(elm.Realtor, "Offered by: Ann\r\nAnn Realty, \"Best\"; Homes");
    elm.IncludeFHA = 0;
    SetText(oak.Price, "189900.50");
    SetText(oak.DownPayment1, "3.5");
    SetText(oak.SpecialAd, "Open house\r\nSunday 2-4");
    oak.IncludeDisclaimer = 0;
    WriteRecord("elm.plt", elm);
    WriteRecord("oak.plt", oak);
    WriteRecord("ash.plt", ash);
    const QStringList documents{"elm.plt", "oak.plt", "ash.plt"};

    Result r = Run(QStringList{"--ini", "none.ini", "--to-sheet", "listings.csv"} + documents);
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    QFile file(Path("listings.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sheet = file.readAll();
    EXPECT_TRUE(sheet.startsWith("\xEF\xBB\xBFName,Realtor,Location,Price,")) << sheet.left(80).toStdString();
    EXPECT_TRUE(sheet.endsWith("\r\n"));
    // The header and three rows end in CR LF, and so does the one line
    // break in each row's Realtor and SpecialAd: 1 + 3 + 3 * 2.
    EXPECT_EQ(sheet.count("\r\n"), 10);
    EXPECT_EQ(sheet.count("\n"), sheet.count("\r\n"));
    EXPECT_TRUE(sheet.contains("\r\nelm,")) << "each row is named after its document";

    r = Run({"--ini", "none.ini", "--data", "listings.csv", "--combine", "rows.pdf"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    r = Run(QStringList{"--ini", "none.ini", "--combine", "documents.pdf"} + documents);
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        QImage row = PdfPage("rows.pdf", page), document = PdfPage("documents.pdf", page);
        ASSERT_FALSE(document.isNull());
        EXPECT_EQ(row, document);
    }
    EXPECT_TRUE(PdfPage("rows.pdf", 4).isNull()) << "one page a document";
}

// What the sheet cannot carry is named, field by field; the sheet is still
// written, and its rows still read.
TEST_F(ToSheet, WhatDataWouldReadOtherwiseIsNamed) {
    FlyerRecord odd = Settings();
    SetText(odd.Price, "abc");
    SetText(odd.FixedInterest, "7%");
    SetText(odd.Location, "");
    odd.Fonts[SlotTitle].PointSize = 30;
    WriteRecord("odd.plt", odd);
    WriteRecord("fine.plt", Settings());
    Result r = Run({"--ini", "none.ini", "--to-sheet", "out.csv", "odd.plt", "fine.plt", "missing.plt"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "missing.plt: Cannot open file!\n"
                     "odd.plt: Location \"\" would be read as \"123 Main Street, Ourtown\"\n"
                     "odd.plt: Price is not a number: \"abc\"\n"
                     "odd.plt: FixedInterest \"7%\" would be read as \"7\"\n"
                     "odd.plt: the Title font is not the base's; fonts are no columns\n");
    r = Run({"--ini", "none.ini", "--data", "out.csv", "--dump"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "out.csv:2: Price is not a number: \"abc\"\n");
    ASSERT_EQ(r.Lines().size(), 1);
    EXPECT_EQ(r.Lines()[0]["document"].toString(), "out.csv:3");
}

TEST_F(ToSheet, TakesDocumentsAndNoOtherOutput) {
    WriteRecord("a.plt", Settings());
    const QStringList refused[] = {{"--to-sheet", "out.csv"},
                                   {"--to-sheet", "out.csv", "--data", "s.csv", "a.plt"},
                                   {"--to-sheet", "out.csv", "--combine", "all.pdf", "a.plt"},
                                   {"--to-sheet", "", "a.plt"}};
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Result r = Run(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_FALSE(QFile::exists(Path("out.csv")));
    }
}

} // namespace
} // namespace porchlit
