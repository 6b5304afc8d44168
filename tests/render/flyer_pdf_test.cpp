// Our own PDF pages against Qt's writer, which prints the same flyer: the
// same text where the same places are, the same lines and clips; what Qt's
// writer alone can draw is still drawn by it.
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "render/flyer_page.h"
#include "render/page_batch.h"
#include "support/run_tool.h"

namespace porchlit {
namespace {

constexpr FlyerOwner Owner{"Pat Banker", "First Lending Co"};

void SetFace(FontSpec& font, const char* face, std::uint16_t style) {
    SetText(font.FaceName, face);
    font.Style = style;
}

class FlyerPdfPages : public testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }

    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // The flyer through both writers, ours and Qt's as a printer draws it:
    // the two files' paths.
    std::pair<QString, QString> BothWriters(const FlyerRecord& record) const {
        QByteArray own, qt;
        EXPECT_TRUE(MakePdf(record, Owner, own));
        EXPECT_TRUE(MakeQtPdf(record, Owner, qt));
        return {Write("own.pdf", own), Write("qt.pdf", qt)};
    }

    // One page at 100 dpi, through poppler, in grey.
    QImage Page(const QString& pdf, int page = 1) const {
        QString prefix = Path(QStringLiteral("p-%1-%2").arg(QFileInfo(pdf).completeBaseName()).arg(page));
        QString n = QString::number(page);
        RunTool("pdftoppm", {"-r", "100", "-gray", "-f", n, "-l", n, "-singlefile", pdf, prefix});
        return QImage(prefix + ".pgm").convertToFormat(QImage::Format_Grayscale8);
    }
};

// Darkness of each 8 x 8 pixel block, summed. A text, a line or a clip
// moved or missing changes a block by a whole stroke: a one-pixel black
// line across a block is 8 x 255 = 2040. Glyph edges shaded a little
// otherwise (the same outlines, written out by another subsetter) stay far
// below that.
int LargestBlockDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1 << 30;
    int largest = 0;
    for (int by = 0; by < a.height(); by += 8)
        for (int bx = 0; bx < a.width(); bx += 8) {
            int sum = 0;
            for (int y = by; y < std::min(by + 8, a.height()); ++y) {
                const uchar* ra = a.constScanLine(y);
                const uchar* rb = b.constScanLine(y);
                for (int x = bx; x < std::min(bx + 8, a.width()); ++x)
                    sum += int(ra[x]) - int(rb[x]);
            }
            largest = std::max(largest, std::abs(sum));
        }
    return largest;
}

constexpr int SameDrawing = 400; // a fifth of a stroke

struct Case {
    const char* Name;
    void (*Change)(FlyerRecord&);
};

const Case Cases[] = {
    {"defaults", [](FlyerRecord&) {}},
    {"colours and a grey",
     [](FlyerRecord& r) {
         r.Fonts[SlotTitle].Color = 0x808080;
         r.Fonts[SlotSpecial].Color = 0x0000FF;
         r.Fonts[SlotTableValue].Color = 0x00A000;
     }},
    {"underlined and struck out",
     [](FlyerRecord& r) {
         SetFace(r.Fonts[SlotTitle], "DejaVu Sans", StyleBold | StyleItalic | StyleUnderline | StyleStrikeout);
         SetFace(r.Fonts[SlotSpecial], "Times New Roman", StyleUnderline);
         SetFace(r.Fonts[SlotFootnote], "Arial", StyleStrikeout);
     }},
    {"a location too long for its line, clipped",
     [](FlyerRecord& r) {
         SetText(r.Location, "12345 Extraordinarily Long Boulevard Name, Apartment 1234, Ourtown, \xE9\x97\xA9");
         r.Fonts[SlotProperty].PointSize = 48;
     }},
    // The same location in the same font twice, but for its character set
    // the second time: a run shaped before is not taken for another text.
    {"a dash in the Windows character set",
     [](FlyerRecord& r) {
         SetText(r.Location, "Caf\xE9 Row \x97 North");
         r.Fonts[SlotProperty].PointSize = 28;
     }},
    {"the same bytes in a symbol face's character set",
     [](FlyerRecord& r) {
         SetText(r.Location, "Caf\xE9 Row \x97 North");
         r.Fonts[SlotProperty].PointSize = 28;
         r.Fonts[SlotProperty].CharSet = 2;
     }},
    {"smallest and huge sizes",
     [](FlyerRecord& r) {
         r.Fonts[SlotDisclaimer].PointSize = 1;
         r.Fonts[SlotTitle].PointSize = 400;
     }},
    {"hidden sections", [](FlyerRecord& r) { r.IncludeDisclaimer = r.IncludeSpecial = r.IncludeFHA = 0; }},
};

TEST_F(FlyerPdfPages, OwnPagesDrawWhatQtsWriterDraws) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        FlyerRecord record = BuiltinDefaults();
        c.Change(record);
        const auto [ownPdf, qtPdf] = BothWriters(record);

        EXPECT_TRUE(RunTool("qpdf", {"--check", ownPdf}).contains("No syntax or stream encoding errors"));
        const QString info = RunTool("pdfinfo", {ownPdf});
        EXPECT_TRUE(info.contains(QRegularExpression("Producer:\\s+Porchlit " PORCHLIT_VERSION "\\n")))
            << "not our writer's: " << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << info.toStdString();
        const QStringList fonts = RunTool("pdffonts", {ownPdf}).split('\n', Qt::SkipEmptyParts).mid(2);
        EXPECT_GE(fonts.size(), 3);
        for (const QString& line : fonts) {
            const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
            ASSERT_GE(cols.size(), 7) << line.toStdString();
            EXPECT_EQ(cols[cols.size() - 5], "yes") << "not embedded: " << line.toStdString();
            EXPECT_EQ(cols[cols.size() - 3], "yes") << "no text map: " << line.toStdString();
        }
        // The same characters at the same places: pdftotext orders the
        // words by where their glyphs fall.
        const QString ownText = RunTool("pdftotext", {"-layout", "-enc", "UTF-8", ownPdf, "-"});
        EXPECT_FALSE(ownText.trimmed().isEmpty());
        EXPECT_EQ(ownText, RunTool("pdftotext", {"-layout", "-enc", "UTF-8", qtPdf, "-"}));

        const QImage ownPage = Page(ownPdf), qtPage = Page(qtPdf);
        ASSERT_FALSE(ownPage.isNull());
        EXPECT_LE(LargestBlockDifference(ownPage, qtPage), SameDrawing);
    }
}

// The measure itself must see a moved line: a page whose ruled lines are
// drawn one unit lower is told apart.
TEST_F(FlyerPdfPages, TheBlockMeasureSeesAStrokeMoved) {
    QImage a(64, 64, QImage::Format_Grayscale8), b(64, 64, QImage::Format_Grayscale8);
    a.fill(255);
    b.fill(255);
    for (int x = 0; x < 64; ++x) {
        a.setPixel(x, 20, qRgb(0, 0, 0));
        b.setPixel(x, 27, qRgb(0, 0, 0)); // the next block down
    }
    EXPECT_GT(LargestBlockDifference(a, b), SameDrawing);
    EXPECT_EQ(LargestBlockDifference(a, a), 0);
}

// Faces our writer cannot cut (outlines that are not TrueType) and styles
// the font engine makes up: the flyer comes from Qt's writer, as before.
TEST_F(FlyerPdfPages, WhatOurWriterCannotDrawQtsWriterDraws) {
    const Case fallbacks[] = {
        {"a face of PostScript outlines", [](FlyerRecord& r) { SetFace(r.Fonts[SlotRealtor], "URW Bookman", 0); }},
        {"a bold the face lacks",
         [](FlyerRecord& r) { SetFace(r.Fonts[SlotBanker], "DejaVu Math TeX Gyre", StyleBold); }},
        {"an italic the face lacks",
         [](FlyerRecord& r) { SetFace(r.Fonts[SlotBanker], "DejaVu Math TeX Gyre", StyleItalic); }},
    };
    for (const Case& c : fallbacks) {
        SCOPED_TRACE(c.Name);
        FlyerRecord record = BuiltinDefaults();
        c.Change(record);
        const auto [ownPdf, qtPdf] = BothWriters(record);
        EXPECT_FALSE(RunTool("pdfinfo", {ownPdf}).contains("Producer:       Porchlit"));
        EXPECT_EQ(Page(ownPdf), Page(qtPdf));
    }
}

// A run of a batch in which one flyer needs Qt's writer is drawn by it
// whole: every file and every page is still the flyer's.
TEST_F(FlyerPdfPages, ABatchWithAFlyerOurWriterCannotDrawIsWhole) {
    std::vector<FlyerRecord> flyers(3, BuiltinDefaults());
    SetText(flyers[0].Location, "1 First Street");
    SetText(flyers[1].Location, "2 Second Street");
    SetFace(flyers[1].Fonts[SlotRealtor], "URW Bookman", 0);
    SetText(flyers[2].Location, "3 Third Street");
    std::vector<QImage> alone;
    for (std::size_t i = 0; i < flyers.size(); ++i) {
        QByteArray bytes;
        ASSERT_TRUE(MakeQtPdf(flyers[i], Owner, bytes));
        alone.push_back(Page(Write(QStringLiteral("alone%1.pdf").arg(i), bytes)));
    }

    std::vector<PageExport> pages;
    for (std::size_t i = 0; i < flyers.size(); ++i)
        pages.push_back({Path(QStringLiteral("batch%1.pdf").arg(i)), PageFormat::Pdf, flyers[i]});
    for (const WriteResult& result : ExportPages(pages, 100, Owner, 1))
        ASSERT_TRUE(result) << result.Message();
    ASSERT_TRUE(ExportCombinedPdf(Path("all.pdf"), flyers, Owner, 1));
    for (std::size_t i = 0; i < flyers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(LargestBlockDifference(Page(pages[i].Path), alone[i]), SameDrawing);
        EXPECT_LE(LargestBlockDifference(Page(Path("all.pdf"), int(i) + 1), alone[i]), SameDrawing);
    }
    EXPECT_TRUE(RunTool("pdftotext", {"-f", "2", "-l", "2", Path("all.pdf"), "-"}).contains("2 Second Street"));
}

// The font matches Qt makes on each thread, one for every font engine it
// makes there (and one more for a face the machine has under another
// name), as Qt tells them under qt.text.font.match.
class FontMatches {
public:
    FontMatches() {
        Previous = qInstallMessageHandler(&FontMatches::Handle);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
    }
    ~FontMatches() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(Previous);
    }

    static int OnThisThread() { return Count; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (context.category != nullptr && std::string_view(context.category) == "qt.text.font.match") {
            if (message.startsWith(QLatin1String("QFontDatabasePrivate::match")))
                ++Count;
            return;
        }
        Previous(type, context, message);
    }

    static inline QtMessageHandler Previous = nullptr;
    static inline thread_local int Count = 0;
};

// A drawing thread's first page takes what earlier threads' first pages
// shaped and measured, and makes font engines only for the rest: a second
// thread drawing the same flyer makes none, one drawing another listing
// only those for what differs. Their pages are the flyer's all the same.
TEST_F(FlyerPdfPages, AThreadsFirstPageTakesWhatEarlierFirstPagesShaped) {
    FlyerRecord first = BuiltinDefaults();
    // Sizes no other test draws, so that the first thread has nothing to
    // take and makes every engine the flyer needs.
    for (int i = 0; i < FontSlotCount; ++i)
        first.Fonts[i].PointSize = std::uint16_t(31 + i);
    SetText(first.Location, "17 Turnstile Lane, Ourtown");
    FlyerRecord other = first;
    SetText(other.Location, "18 Turnstile Lane, Ourtown");

    FontMatches matches;
    auto onAFreshThread = [](const FlyerRecord& record, int& made) {
        QByteArray bytes;
        std::thread([&] {
            bytes = RenderPdfPages({&record}, Owner, QStringLiteral("Turns"));
            made = FontMatches::OnThisThread();
        }).join();
        return bytes;
    };
    int madeFirst = 0, madeSame = 0, madeOther = 0;
    const QString firstPdf = Write("first.pdf", onAFreshThread(first, madeFirst));
    const QString samePdf = Write("same.pdf", onAFreshThread(first, madeSame));
    const QString otherPdf = Write("other.pdf", onAFreshThread(other, madeOther));

    EXPECT_GT(madeFirst, 0); // and so the count itself works
    EXPECT_EQ(madeSame, 0);
    EXPECT_GT(madeOther, 0); // the location's font
    EXPECT_LT(madeOther, madeFirst);

    // Drawn on this thread, outside any turn, from Qt's own answers.
    QByteArray alone;
    ASSERT_TRUE(MakePdf(first, Owner, alone));
    const QImage firstAlone = Page(Write("first-alone.pdf", alone));
    ASSERT_TRUE(MakePdf(other, Owner, alone));
    ASSERT_FALSE(firstAlone.isNull());
    EXPECT_EQ(Page(firstPdf), firstAlone);
    EXPECT_EQ(Page(samePdf), firstAlone);
    EXPECT_EQ(Page(otherPdf), Page(Write("other-alone.pdf", alone)));
}

} // namespace
} // namespace porchlit
