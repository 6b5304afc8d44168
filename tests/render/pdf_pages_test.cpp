// Pages of a run written out again as files of their own, and what the
// reader refuses to copy.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "render/page_batch.h"
#include "render/pdf_pages.h"
#include "support/run_tool.h"

namespace porchlit {
namespace {

constexpr FlyerOwner Owner{"Pat Banker", "First Lending Co"};

// Renders one page per location, the flyers being alike otherwise. The records get their full
// number before the loop because the pointers passed on point into that vector; growing it inside
// the loop could move them and leave earlier pointers dangling.
std::string RunOfPages(const std::vector<std::string>& locations) {
    std::vector<FlyerRecord> records(locations.size(), BuiltinDefaults());
    std::vector<const FlyerRecord*> pointers;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        SetText(records[i].Location, locations[i]);
        pointers.push_back(&records[i]);
    }
    return RenderPdfPages(pointers, Owner, QStringLiteral("run")).toStdString();
}

// False when the file cannot be opened or takes fewer bytes than given. The QFile closes as it
// goes out of scope, which flushes it, so a tool started afterwards reads the whole file.
bool Save(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

TEST(MadePdf, EachPageBecomesAValidFileWithOnlyItsOwnText) {
    const std::vector<std::string> locations = {"1 First Lane", "2 Second Road", "3 Third Way"};
    std::optional<MadePdf> run = MadePdf::Read(RunOfPages(locations));
    ASSERT_TRUE(run);
    ASSERT_EQ(run->PageCount(), 3u);
    QTemporaryDir dir;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        SCOPED_TRACE(i);
        QString path = dir.filePath(QStringLiteral("p%1.pdf").arg(i));
        // The title is a hard one for a PDF string, where parentheses delimit and a backslash
        // escapes, and its last letter is outside ASCII.
        ASSERT_TRUE(Save(path, run->OnePageFile(i, u"A (title) \\ \u00E9")));
        EXPECT_TRUE(RunTool("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"));
        QString info = RunTool("pdfinfo", {path});
        EXPECT_TRUE(info.contains(QString::fromUtf8("Title:           A (title) \\ \u00E9\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains("Creator:         Porchlit " PORCHLIT_VERSION "\n")) << info.toStdString();
        EXPECT_TRUE(info.contains("Pages:           1\n")) << info.toStdString();
        QString text = RunTool("pdftotext", {path, "-"});
        // Text left over from a neighbouring page fails here too: for i = 1 only "2 Second Road"
        // may be found.
        for (std::size_t j = 0; j < locations.size(); ++j)
            EXPECT_EQ(text.contains(QString::fromStdString(locations[j])), i == j) << text.toStdString();
    }
}

// What another writer (or a damaged buffer) makes is refused, never
// half-copied: the caller then draws the pages one by one.
TEST(MadePdf, RefusesWhatIsNotThisWritersPlainOutput) {
    const std::string good = RunOfPages({"1 First Lane", "2 Second Road"});
    // The untouched run must be accepted, or the refusals below would prove nothing.
    ASSERT_TRUE(MadePdf::Read(good));

    QTemporaryDir dir;
    ASSERT_TRUE(Save(dir.filePath("good.pdf"), good));
    // The same pages with object streams and a cross-reference stream.
    RunTool("qpdf", {"--object-streams=generate", dir.filePath("good.pdf"), dir.filePath("packed.pdf")});
    QFile packedFile(dir.filePath("packed.pdf"));
    ASSERT_TRUE(packedFile.open(QIODevice::ReadOnly));
    const std::string packed = packedFile.readAll().toStdString();
    ASSERT_FALSE(packed.empty());

    std::string offByOne = good;
    // A table entry is a ten-digit offset, a space, a five-digit generation, a space and n for an
    // object in use. The search stops right after the first such offset, so 10 back is its start
    // and entry + 9 its last digit: 0000000015 becomes 0000000016, and a final 9 becomes 8 to
    // spare the carry. The newline keeps rfind off the word startxref.
    std::size_t entry = offByOne.find(" 00000 n", offByOne.rfind("\nxref")) - 10;
    offByOne[entry + 9] = offByOne[entry + 9] == '9' ? '8' : char(offByOne[entry + 9] + 1); // first object moved

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a PDF", "hello"},
        {"no trailer", good.substr(0, good.rfind("trailer"))},
        {"cut in an object", good.substr(0, good.size() / 2) + good.substr(good.rfind("xref"))},
        {"an entry that misses its object", offByOne},
        {"object streams", packed},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(MadePdf::Read(bytes)) << name;
}

} // namespace
} // namespace porchlit
