// The batch and PNG fast paths against the plain ones: a flyer split out of
// a run of pages, a page of a combined file and a PNG painted in grey each
// give the pixels of the same flyer exported alone through the general path.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "render/flyer_page.h"
#include "render/page_batch.h"
#include "support/run_tool.h"

namespace porchlit {
namespace {

constexpr FlyerOwner Owner{"Pat Banker", "First Lending Co"};

// Flyers unlike each other: other texts, a grey and a coloured section,
// hidden sections.
std::vector<FlyerRecord> Flyers() {
    std::vector<FlyerRecord> flyers(3, BuiltinDefaults());
    SetText(flyers[0].Location, "12 Elm Street, Ourtown");
    SetText(flyers[1].Location, "Caf\xE9 Row \x97 North");
    SetText(flyers[1].Price, "$250,000");
    flyers[1].Fonts[SlotTitle].Color = 0x808080;
    flyers[1].IncludeFHA = 0;
    SetText(flyers[2].Location, "9 Oak Avenue");
    flyers[2].Fonts[SlotSpecial].Color = 0x0000FF;
    flyers[2].IncludeDisclaimer = 0;
    return flyers;
}

class FastPaths : public testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }

    // One page of a PDF at 100 dpi, through poppler.
    QImage PdfPage(const QString& pdf, int page) const {
        QString prefix = Path(QStringLiteral("page-%1-%2").arg(QFileInfo(pdf).completeBaseName()).arg(page));
        QString n = QString::number(page);
        RunTool("pdftoppm", {"-r", "100", "-f", n, "-l", n, "-singlefile", "-png", pdf, prefix});
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }
};

// How a batch is cut: the whole of it in one run, runs on several
// workers, runs cut while the flyers are still coming, one flyer alone.
struct Cut {
    const char* Name;
    std::size_t Flyers; // the three of Flyers() over and over
    int Threads;
    std::size_t ReadAhead;
};
const Cut Cuts[] = {
    {"one run", 3, 1, DefaultReadAhead},
    {"two workers", 9, 2, DefaultReadAhead}, // shared a page at a time
    {"cut as they come", 9, 2, 2},           // runs of 3
    {"one flyer", 1, 1, DefaultReadAhead},
};

// Every font of a PDF is embedded, and each one once.
void ExpectFontsEmbeddedOnce(const QString& pdf) {
    QStringList fonts = RunTool("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_GE(fonts.size(), 4);
    QSet<QString> names;
    for (const QString& line : fonts) {
        QStringList cols = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 7) << line.toStdString();
        EXPECT_EQ(cols[cols.size() - 5], "yes") << "not embedded: " << line.toStdString();
        EXPECT_FALSE(names.contains(cols[0])) << "embedded twice: " << line.toStdString();
        names.insert(cols[0]);
    }
}

TEST_F(FastPaths, SplitPdfsAreWholeOnePageFilesWithThePixelsOfSingleExports) {
    const std::vector<FlyerRecord> flyers = Flyers();
    for (std::size_t i = 0; i < flyers.size(); ++i)
        ASSERT_TRUE(ExportPdf(Path(QStringLiteral("alone%1.pdf").arg(i)), flyers[i], Owner));
    const char* titles[] = {"12 Elm Street, Ourtown", "Caf\u00E9 Row \u2014 North", "9 Oak Avenue"};
    for (const Cut& cut : Cuts) {
        SCOPED_TRACE(cut.Name);
        std::vector<PageExport> pages;
        for (std::size_t i = 0; i < cut.Flyers; ++i)
            pages.push_back({Path(QStringLiteral("batch%1.pdf").arg(i)), PageFormat::Pdf, flyers[i % 3]});
        for (const WriteResult& result : ExportPages(pages, 100, Owner, cut.Threads, cut.ReadAhead))
            ASSERT_TRUE(result) << result.Message();

        for (std::size_t i = 0; i < cut.Flyers; ++i) {
            SCOPED_TRACE(i);
            QString pdf = pages[i].Path;
            EXPECT_TRUE(RunTool("qpdf", {"--check", pdf}).contains("No syntax or stream encoding errors"));
            QString info = RunTool("pdfinfo", {pdf});
            EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
            EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << info.toStdString();
            EXPECT_TRUE(info.contains(QString::fromUtf8("Title:           ") + QString::fromUtf8(titles[i % 3]) + "\n"))
                << info.toStdString();
            EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Porchlit " PORCHLIT_VERSION "\\n"))) << info.toStdString();
            ExpectFontsEmbeddedOnce(pdf);
            QString text = RunTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
            EXPECT_TRUE(text.contains(QString::fromUtf8(titles[i % 3]))) << text.toStdString();
            EXPECT_TRUE(text.contains("Comparative Financial Analysis")) << text.toStdString();

            QImage split = PdfPage(pdf, 1);
            ASSERT_FALSE(split.isNull());
            EXPECT_EQ(split, PdfPage(Path(QStringLiteral("alone%1.pdf").arg(i % 3)), 1));
        }
    }
}

TEST_F(FastPaths, CombinedPagesHaveThePixelsOfSingleExports) {
    const std::vector<FlyerRecord> flyers = Flyers();
    std::vector<QImage> alone;
    for (std::size_t i = 0; i < flyers.size(); ++i) {
        ASSERT_TRUE(ExportPdf(Path(QStringLiteral("alone%1.pdf").arg(i)), flyers[i], Owner));
        alone.push_back(PdfPage(Path(QStringLiteral("alone%1.pdf").arg(i)), 1));
        ASSERT_FALSE(alone.back().isNull());
    }
    for (const Cut& cut : Cuts) {
        SCOPED_TRACE(cut.Name);
        std::vector<FlyerRecord> records;
        for (std::size_t i = 0; i < cut.Flyers; ++i)
            records.push_back(flyers[i % 3]);
        QString all = Path(QStringLiteral("all-%1.pdf").arg(cut.Flyers * 10 + cut.ReadAhead));
        ASSERT_TRUE(ExportCombinedPdf(all, records, Owner, cut.Threads, cut.ReadAhead));
        EXPECT_TRUE(RunTool("qpdf", {"--check", all}).contains("No syntax or stream encoding errors"));
        QString info = RunTool("pdfinfo", {all});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(cut.Flyers))))
            << info.toStdString();
        EXPECT_TRUE(info.contains("Title:           Porchlit flyers\n")) << info.toStdString();
        ExpectFontsEmbeddedOnce(all);
        for (std::size_t i = 0; i < cut.Flyers; ++i)
            EXPECT_EQ(PdfPage(all, int(i) + 1), alone[i % 3]) << "page " << i + 1;
    }
}

// A combined batch on several workers is cut into runs of many lengths (the
// last ones shorter, some cut while the rows still come): every row is one
// page, in row order, and the fonts are still embedded once.
TEST_F(FastPaths, CombinedRunsOfEveryLengthKeepRowOrder) {
    struct Case {
        const char* Name;
        std::size_t ReadAhead;
    } cases[] = {{"all cut at the end", DefaultReadAhead}, {"some cut as they come", 50}};
    constexpr std::size_t Flyers = 200;
    std::vector<FlyerRecord> records(Flyers, BuiltinDefaults());
    for (std::size_t i = 0; i < Flyers; ++i)
        SetText(records[i].Location, "Lot " + std::to_string(i + 1) + " Ourtown");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QString all = Path(QStringLiteral("lots-%1.pdf").arg(c.ReadAhead));
        ASSERT_TRUE(ExportCombinedPdf(all, records, Owner, 3, c.ReadAhead));
        EXPECT_TRUE(RunTool("qpdf", {"--check", all}).contains("No syntax or stream encoding errors"));
        ExpectFontsEmbeddedOnce(all);
        QStringList pages = RunTool("pdftotext", {"-enc", "UTF-8", all, "-"}).split('\f', Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), qsizetype(Flyers));
        for (std::size_t i = 0; i < Flyers; ++i)
            EXPECT_TRUE(pages[qsizetype(i)].contains(QStringLiteral("Lot %1 Ourtown").arg(i + 1))) << "page " << i + 1;
    }
}

// The plain path paints in colour; the PNG of a grey flyer is painted
// straight into grey, a coloured one stays colour.
TEST_F(FastPaths, PngHasThePixelsOfTheColourPainting) {
    std::vector<FlyerRecord> flyers = Flyers();
    const bool grey[] = {true, true, false};
    for (std::size_t i = 0; i < flyers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ColoursAreGrey(flyers[i]), grey[i]);
        QString png = Path(QStringLiteral("f%1.png").arg(i));
        ASSERT_TRUE(ExportPng(png, 100, flyers[i], Owner));
        QImage written(png, "PNG");
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.isGrayscale(), grey[i]);
        EXPECT_EQ(written.dotsPerMeterX(), 3937); // 100 dpi
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), RenderImage(flyers[i], Owner, 100));
    }
    // The same through a batch on two workers, mixed with a PDF.
    std::vector<PageExport> pages;
    for (std::size_t i = 0; i < flyers.size(); ++i)
        pages.push_back({Path(QStringLiteral("batch%1.png").arg(i)), PageFormat::Png, flyers[i]});
    pages.push_back({Path("between.pdf"), PageFormat::Pdf, flyers[0]});
    for (const WriteResult& result : ExportPages(pages, 100, Owner, 2))
        ASSERT_TRUE(result) << result.Message();
    for (std::size_t i = 0; i < flyers.size(); ++i)
        EXPECT_EQ(QImage(pages[i].Path, "PNG").convertToFormat(QImage::Format_RGB32), RenderImage(flyers[i], Owner, 100))
            << "batch " << i;
}

// A coloured section that is hidden paints nothing: the flyer's PNG is a
// grey one, the same pixels in a third of the data.
TEST_F(FastPaths, APngWhoseOnlyColourIsHiddenIsGrey) {
    FlyerRecord record = BuiltinDefaults();
    record.Fonts[SlotDisclaimer].Color = 0x0000FF;
    record.IncludeDisclaimer = 0;
    ASSERT_FALSE(ColoursAreGrey(record));
    ASSERT_TRUE(ExportPng(Path("hidden.png"), 100, record, Owner));
    QImage written(Path("hidden.png"), "PNG");
    EXPECT_EQ(written.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), RenderImage(record, Owner, 100));
}

// Grey is three equal channels in every section: a grey with any one
// channel of any one section moved is colour, and is painted as colour.
TEST(GreyFlyers, EveryChannelOfEverySectionCounts) {
    EXPECT_TRUE(ColoursAreGrey(BuiltinDefaults()));
    for (int slot = 0; slot < FontSlotCount; ++slot) {
        FlyerRecord record = BuiltinDefaults();
        record.Fonts[slot].Color = 0x404040;
        EXPECT_TRUE(ColoursAreGrey(record)) << slot;
        for (const int shift : {0, 8, 16}) {
            record.Fonts[slot].Color = 0x404040 ^ (0x20u << shift);
            EXPECT_FALSE(ColoursAreGrey(record)) << "section " << slot << ", channel at bit " << shift;
        }
    }
}

} // namespace
} // namespace porchlit
