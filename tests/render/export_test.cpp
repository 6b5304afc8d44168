/*
 * Exports flyers as PDF and PNG into a temporary directory and judges the files from outside, with
 * the poppler command-line tools and QImage. Single exports are checked for page size, fonts,
 * text, position and pixels, then for what a missing directory or a full disk does to them. The
 * batch tests write a number into each flyer's Location and look for it in that flyer's own file,
 * which shows a mix-up between threads or documents. The last test counts the threads of the whole
 * process, so it first ends drawing threads left by earlier batches and waits for the count to
 * settle.
 */
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "analysis/draw_flyer.h"
#include "analysis/recording_surface.h"
#include "flyer/ansi.h"
#include "render/flyer_page.h"
#include "render/page_batch.h"
#include "support/faults.h"
#include "support/run_tool.h"

namespace porchlit {
namespace {

constexpr FlyerOwner Owner{"Pat Banker", "First Lending Co"};

// Turns every run of white space, line breaks included, into one space, so a string that pdftotext
// breaks over two lines still matches.
QString Squeezed(QString text) {
    return text.simplified();
}

// GoogleTest builds a new fixture for each test, so a test may change Record freely, and its files
// go with Dir.
class Export : public testing::Test {
protected:
    QTemporaryDir Dir;
    FlyerRecord Record = BuiltinDefaults();
    // An empty name gives the directory with its trailing slash, which the batch tests add their
    // file names to.
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(Export, PdfIsOneLetterPageWithEmbeddedFonts) {
    QString pdf = Path("flyer.pdf");
    ASSERT_TRUE(ExportPdf(pdf, Record, Owner));
    QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << info.toStdString();

    // The first two lines of pdffonts are the heading and its rule.
    QStringList fonts = RunTool("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    bool sans = false, serif = false;
    for (const QString& line : fonts) {
        QStringList cols = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 7) << line.toStdString();
        // Counted from the end, because the type column can hold a space, as in "CID TrueType":
        // after "emb" come sub, uni and the two numbers of the object ID.
        EXPECT_EQ(cols[cols.size() - 5], "yes") << "not embedded: " << line.toStdString();
        sans |= line.contains("LiberationSans");
        serif |= line.contains("LiberationSerif");
    }
    EXPECT_TRUE(sans && serif);
}

TEST_F(Export, PdfTextHoldsEveryStringOfTheFlyer) {
    QString pdf = Path("flyer.pdf");
    ASSERT_TRUE(ExportPdf(pdf, Record, Owner));
    QString text = Squeezed(RunTool("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}));
    ASSERT_FALSE(text.isEmpty());

    // The same record is drawn on a recording surface, which gives the list of strings to expect;
    // the count below keeps an empty list from passing.
    RecordingSurface recorder;
    DrawFlyer(Record, Owner.Name, Owner.Company, recorder);
    ASSERT_GT(recorder.Texts.size(), 30u);
    for (const RecordedText& call : recorder.Texts) {
        QString expected = Squeezed(QString::fromStdString(AnsiToUtf8(call.Text)));
        EXPECT_TRUE(text.contains(expected)) << "missing: " << expected.toStdString();
    }
    // The program's own marks, as the characters they stand for.
    for (const char* mark : {"\u2014ALL FIGURES ARE ESTIMATES\u2014", "Cash to Close\u00B9", "Monthly Income\u00B3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(mark))) << mark;
}

TEST_F(Export, PdfIsTrueToTheInch) {
    QString pdf = Path("flyer.pdf");
    ASSERT_TRUE(ExportPdf(pdf, Record, Owner));
    QString boxes = RunTool("pdftotext", {"-bbox", pdf, "-"});
    QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Comparative</word>");
    QRegularExpressionMatch m = word.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.left(2000).toStdString();
    // The title's line starts 2 inches down; the line is centred on the page.
    EXPECT_NEAR(m.captured(2).toDouble(), 144.0, 1.5);
    QRegularExpression last(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">for:</word>");
    QRegularExpressionMatch n = last.match(boxes);
    ASSERT_TRUE(n.hasMatch());
    // Half of the 612-point width: the left edge of the line's first word and the right edge of
    // its last must lie equally far from it.
    EXPECT_NEAR((m.captured(1).toDouble() + n.captured(2).toDouble()) / 2, 306.0, 1.5);
}

TEST_F(Export, PngIsAWhitePageWithTheTitleInItsRectangle) {
    QString png = Path("flyer.png");
    ASSERT_TRUE(ExportPng(png, 100, Record, Owner));
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(850, 1100));
    EXPECT_EQ(PagePixelSize(150), QSize(1275, 1650));

    SectionRects sections = MeasureSections(Record, Owner);
    const PageRect& title = sections[SlotTitle];
    // Rectangles are in 1440ths of an inch, so at 100 dpi 2880 becomes pixel 200.
    QRect titlePixels(QPoint(title.Left * 100 / 1440, title.Top * 100 / 1440),
                      QPoint(title.Right * 100 / 1440, title.Bottom * 100 / 1440));
    int dark = 0, aboveTitle = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            if (titlePixels.contains(x, y))
                ++dark;
            if (y < titlePixels.top())
                ++aboveTitle;
        }
    EXPECT_GT(dark, 300);
    EXPECT_EQ(aboveTitle, 0);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(Export, FailedExportsSayso) {
    EXPECT_EQ(ExportPdf(Path("no/such/dir/flyer.pdf"), Record, Owner).Errno, ENOENT);
    EXPECT_EQ(ExportPng(Path("no/such/dir/flyer.png"), 100, Record, Owner).Errno, ENOENT);
    // The directory exists here, so the missing file below shows that a resolution over the limit
    // is refused without leaving anything on disk.
    EXPECT_FALSE(ExportPng(Path("flyer.png"), MaxDpi + 1, Record, Owner));
    EXPECT_FALSE(QFile::exists(Path("flyer.png")));
}

TEST_F(Export, AFullDiskFailsTheExportAndKeepsTheOldFile) {
    test::TempDir mount;
    test::ScratchDisk disk(mount / "disk", 4 * 1024 * 1024);
    if (!disk.Available())
        GTEST_SKIP() << "no mount namespace here";
    const QString dir = QString::fromStdString(disk.Path().string());
    const QString pdf = dir + "/flyer.pdf", png = dir + "/flyer.png";
    ASSERT_TRUE(ExportPdf(pdf, Record, Owner));
    ASSERT_TRUE(ExportPng(png, 20, Record, Owner));
    const std::string oldPdf = test::ReadFile(pdf.toStdString()), oldPng = test::ReadFile(png.toStdString());

    disk.Fill();
    // Changed so that a newly written file would differ from the old bytes kept above.
    SetText(Record.Location, "A house that does not fit");
    const WriteResult pdfResult = ExportPdf(pdf, Record, Owner);
    const WriteResult pngResult = ExportPng(png, 20, Record, Owner);
    disk.Unfill();
    EXPECT_EQ(pdfResult.Errno, ENOSPC);
    EXPECT_EQ(pngResult.Errno, ENOSPC);
    EXPECT_EQ(test::ReadFile(pdf.toStdString()), oldPdf);
    EXPECT_EQ(test::ReadFile(png.toStdString()), oldPng);
    EXPECT_EQ(test::EntriesIn(disk.Path()), 2u) << "a temporary was left behind";
}

TEST_F(Export, BatchOnSeveralThreadsKeepsEachFlyerItsOwn) {
    std::vector<PageExport> pages;
    for (int i = 0; i < 12; ++i) {
        // Pages 2, 5, 8 and 11 are PNGs, the others PDFs.
        PageFormat format = i % 3 == 2 ? PageFormat::Png : PageFormat::Pdf;
        PageExport page{Path("") + QString::number(i) + (format == PageFormat::Pdf ? ".pdf" : ".png"), format,
                        BuiltinDefaults()};
        SetText(page.Record.Location, "House number " + std::to_string(i));
        pages.push_back(page);
    }
    pages[5].Path = Path("no/such/dir/5.pdf");
    std::vector<WriteResult> written = ExportPages(pages, 20, Owner, 4);
    ASSERT_EQ(written.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(written[i].Ok, i != 5) << i;
        if (i == 5)
            continue;
        if (pages[i].Format == PageFormat::Png) {
            EXPECT_EQ(QImage(pages[i].Path).size(), PagePixelSize(20)) << i;
        } else {
            QString text = Squeezed(RunTool("pdftotext", {"-raw", "-enc", "UTF-8", pages[i].Path, "-"}));
            // "Sales Price" after the number keeps flyer 1 from matching the text of flyer 10.
            EXPECT_TRUE(text.contains(QString("House number %1 Sales Price").arg(i))) << text.toStdString();
        }
    }
}

TEST_F(Export, ABatchLongerThanOneDocumentKeepsEachFlyerItsOwn) {
    // One worker draws at most 128 pages into a document, then begins
    // another: 130 flyers take two, and the pages on both sides of the
    // break must go to their own files.
    std::vector<PageExport> pages;
    for (int i = 0; i < 130; ++i) {
        PageExport page{Path("") + QString::number(i) + ".pdf", PageFormat::Pdf, BuiltinDefaults()};
        SetText(page.Record.Location, "House number " + std::to_string(i));
        pages.push_back(page);
    }
    std::vector<WriteResult> written = ExportPages(pages, 20, Owner, 1);
    ASSERT_EQ(written.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        ASSERT_TRUE(written[i]) << i << ": " << written[i].Message();
    // Counted from 0, page 127 is the last of the first document and 128 the first of the second.
    for (int i : {0, 126, 127, 128, 129}) {
        QString text = Squeezed(RunTool("pdftotext", {"-raw", "-enc", "UTF-8", pages[i].Path, "-"}));
        EXPECT_TRUE(text.contains(QString("House number %1 Sales Price").arg(i))) << i << ": " << text.toStdString();
    }
}

// Linux keeps one entry in this directory for each thread of the process.
std::size_t ThreadsOfTheProcess() {
    std::size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++threads;
    return threads;
}

// Qt's threads are detached: once Qt is done with one, the system thread
// still takes a moment to go.
std::size_t SettledThreads() {
    // Two equal counts 20 ms apart are taken as settled; after 100 rounds, about 2 seconds, the
    // last count is returned as it is.
    std::size_t last = ThreadsOfTheProcess();
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (const std::size_t now = ThreadsOfTheProcess(); now == last)
            return now;
        else
            last = now;
    }
    return last;
}

// Waits for a known number, up to 200 times 10 ms, and returns what is there then, so a failed
// check shows the real count.
std::size_t ThreadsOnceSettled(std::size_t expected) {
    for (int i = 0; i < 200 && ThreadsOfTheProcess() != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ThreadsOfTheProcess();
}

TEST_F(Export, DrawingThreadsStayForTheNextBatchUntilEnded) {
    EndDrawingThreads();
    // Taken only after the old drawing threads have been ended; otherwise they would be part of
    // this count and the new batch could reuse them without reaching before + 4.
    const std::size_t before = SettledThreads();
    std::vector<PageExport> pages;
    for (int i = 0; i < 8; ++i)
        pages.push_back({Path("") + QString::number(i) + ".pdf", PageFormat::Pdf, BuiltinDefaults()});
    for (const WriteResult& result : ExportPages(pages, 20, Owner, 4))
        ASSERT_TRUE(result) << result.Message();
    // The batch is told done and its writers have ended; its four drawing
    // threads wait for the next batch.
    EXPECT_EQ(ThreadsOnceSettled(before + 4), before + 4);
    EndDrawingThreads();
    EXPECT_EQ(ThreadsOnceSettled(before), before);
    // and the next batch draws on new ones
    for (const WriteResult& result : ExportPages(pages, 20, Owner, 2))
        ASSERT_TRUE(result) << result.Message();
    EndDrawingThreads();
    EXPECT_EQ(ThreadsOnceSettled(before), before);
}

} // namespace
} // namespace porchlit
