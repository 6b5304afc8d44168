/*
 * Checks how a flyer record is saved to a file and loaded back, and what file name is proposed for
 * it. The file is the plain 1424-byte image of the record, so the tests compare whole images
 * through ToImage or ImageBytes, and a change in any stored byte counts. A save that succeeds
 * clears Dirty and Untitled; a load that succeeds clears Untitled and leaves Dirty alone; the
 * failures tried here leave the flags they check as they were. Tests that touch files work in a
 * temporary folder of their own, where the number of entries can show whether a save left
 * something behind.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "flyer/document.h"
#include "flyer/record_image.h"
#include "support/files.h"
#include "support/records.h"

using namespace porchlit;
using namespace porchlit::test;

namespace {

// Differs from the built-in defaults in texts, flags and a font, so that a load that did nothing,
// or a save of the wrong record, shows up in a comparison.
FlyerRecord SampleRecord() {
    FlyerRecord r = BuiltinDefaults();
    SetText(r.Location, "9 Elm Court, Lakeside");
    SetText(r.Price, "$185,500.00");
    r.IncludeARM = 0;
    r.IncludeSpecial = 0;
    r.Fonts[3].Color = 0x00FF0000;
    r.Fonts[3].CharSet = 2;
    SetText(r.Fonts[3].FaceName, "Symbol");
    return r;
}

} // namespace

TEST(Document, RoundTrip) {
    TempDir dir;
    const auto path = dir / "house.plt";
    const FlyerRecord saved = SampleRecord();
    DocumentState state;
    state.Dirty = 1;
    ASSERT_TRUE(WriteDocument(path, saved, state));
    EXPECT_EQ(state.Dirty, 0);
    EXPECT_EQ(state.Untitled, 0);
    EXPECT_EQ(ReadFile(path), ImageBytes(saved)); // the file is the image, nothing else

    FlyerRecord opened = BuiltinDefaults();
    DocumentState fresh;
    ASSERT_EQ(LoadDocument(path, opened, fresh), LoadResult::Ok);
    EXPECT_EQ(ToImage(opened), ToImage(saved));
    EXPECT_EQ(fresh.Untitled, 0);
    EXPECT_EQ(fresh.Dirty, 0);
    EXPECT_EQ(fresh.ViewMode, 160);

    // Saving over an existing file, through a long path.
    const auto deep = dir.Path / std::string(120, 'd') / (std::string(100, 'n') + ".plt");
    std::filesystem::create_directories(deep.parent_path());
    ASSERT_TRUE(WriteDocument(deep, saved, state));
    ASSERT_TRUE(WriteDocument(deep, BuiltinDefaults(), state));
    EXPECT_EQ(ReadFile(deep), ImageBytes(BuiltinDefaults()));
    EXPECT_EQ(EntriesIn(deep.parent_path()), 1u);
}

TEST(Document, RefusesWhatIsNotADocument) {
    TempDir dir;
    struct Case {
        std::string_view Name;
        std::size_t Size;
    };
    // The right size is 1424, so two cases sit one byte to either side, with the empty file added.
    const Case sizes[] = {{"empty", 0}, {"short", 1423}, {"long", 1425}};
    const FlyerRecord before = SampleRecord();
    for (const Case& c : sizes) {
        const auto path = dir / c.Name;
        WriteFile(path, std::string(c.Size, 'x'));
        FlyerRecord r = before;
        DocumentState state;
        EXPECT_EQ(LoadDocument(path, r, state), LoadResult::WrongSize) << c.Name;
        EXPECT_EQ(ToImage(r), ToImage(before));
        EXPECT_EQ(state.Untitled, 1);
    }
    FlyerRecord r = before;
    DocumentState state;
    EXPECT_EQ(LoadDocument(dir / "missing.plt", r, state), LoadResult::CannotOpen);
    EXPECT_EQ(LoadDocument(dir.Path, r, state), LoadResult::CannotOpen);
    const auto fifo = dir / "fifo.plt";
    // Opening a FIFO for reading normally waits for a writer, and none will come here, so the
    // loader has to turn it away without blocking.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadDocument(fifo, r, state), LoadResult::CannotOpen); // and does not hang
    EXPECT_EQ(ToImage(r), ToImage(before));
    EXPECT_EQ(state.Untitled, 1);
}

TEST(Document, RepairsOnReading) {
    TempDir dir;
    RecordImage image;
    image.fill('A'); // no NUL anywhere
    // Writes the value low byte first, as the image stores it: 0xFFFF at 738 fills bytes 738 and
    // 739, and 7 at 746 gives 07 00.
    const auto flag = [&](std::size_t offset, std::uint16_t v) {
        image[offset] = static_cast<std::uint8_t>(v);
        image[offset + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    flag(736, 2);      // IncludeFixed
    flag(738, 0xFFFF); // IncludeARM
    // FHA is treated differently from its neighbours: 2 becomes 0 here, while 2, 0xFFFF and 7 in
    // the Fixed, ARM and Conventional3 flags become 1.
    flag(740, 2);      // IncludeFHA
    flag(742, 0);      // Conventional1
    flag(744, 1);      // Conventional2
    flag(746, 7);      // Conventional3
    flag(748, 2);      // IncludeTitle: include flags are not repaired
    flag(750, 0);
    const auto path = dir / "damaged.plt";
    WriteFile(path, std::string(reinterpret_cast<const char*>(image.data()), image.size()));

    FlyerRecord r = BuiltinDefaults();
    DocumentState state;
    state.Dirty = 1;
    ASSERT_EQ(LoadDocument(path, r, state), LoadResult::Ok);
    EXPECT_EQ(state.Dirty, 1); // left as it was
    EXPECT_EQ(state.Untitled, 0);

    // Each text checked here gives up its last byte for the terminator, so 256 bytes of A read
    // back as 255 and 32 as 31.
    EXPECT_EQ(Text(r.Realtor), std::string(255, 'A'));
    EXPECT_EQ(Text(r.Location), std::string(127, 'A'));
    EXPECT_EQ(Text(r.FHAMortgageInsPremium), std::string(15, 'A'));
    EXPECT_EQ(Text(r.SpecialAd), std::string(255, 'A'));
    for (const FontSpec& f : r.Fonts)
        EXPECT_EQ(Text(f.FaceName), std::string(31, 'A'));
    EXPECT_EQ(r.IncludeFixed, 1);
    EXPECT_EQ(r.IncludeARM, 1);
    EXPECT_EQ(r.IncludeFHA, 0);
    EXPECT_EQ(r.Conventional1, 0);
    EXPECT_EQ(r.Conventional2, 1);
    EXPECT_EQ(r.Conventional3, 1);
    EXPECT_EQ(r.IncludeTitle, 2);
    EXPECT_EQ(r.IncludeRealtor, 0);
    EXPECT_EQ(r.IncludeDisclaimer, 0x4141);
    EXPECT_EQ(r.Fonts[0].Color, 0x41414141u);
}

TEST(Document, ShortReadKeepsThePreviousBytes) {
    TempDir dir;
    const auto path = dir / "short";
    const FlyerRecord saved = SampleRecord();
    const std::string bytes = ImageBytes(saved);
    // IncludeARM lies at offset 738, past these 432 bytes, so it cannot come from the file: the
    // sample holds 0 there, the defaults 1.
    WriteFile(path, bytes.substr(0, 432)); // only the property group
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FlyerRecord r = BuiltinDefaults();
    DocumentState state;
    ReadDocument(fd, r, state);
    EXPECT_EQ(Text(r.Location), "9 Elm Court, Lakeside");
    EXPECT_EQ(r.IncludeARM, 1); // from the record it was read over
    EXPECT_EQ(state.Untitled, 0);
    // This check holds only while nothing opens another descriptor in between, as the system would
    // hand out the same number again.
    EXPECT_EQ(::close(fd), -1); // ReadDocument closed it
}

TEST(Document, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "keep.plt";
    const FlyerRecord old = SampleRecord();
    DocumentState state;
    ASSERT_TRUE(WriteDocument(path, old, state));
    const std::string oldBytes = ImageBytes(old);

    // The write itself fails: the child may write no more than 1000 bytes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The size limit binds a whole process, so it is set in a child. Test assertions made there
    // would not reach the parent; the exit code carries the verdict instead, 0 when everything was
    // as expected.
    if (child == 0) {
        // Passing the limit raises SIGXFSZ, which ends the process by default; ignored, it lets
        // the write fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // Less than the 1424 bytes of a document, so the save must break off partway.
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        DocumentState s;
        s.Dirty = 1;
        s.Untitled = 1;
        const WriteResult result = WriteDocument(path, BuiltinDefaults(), s);
        ::_exit(!result && result.Errno == EFBIG && s.Dirty == 1 && s.Untitled == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "WriteDocument reported success, no EFBIG, or changed the state";
    EXPECT_EQ(ReadFile(path), oldBytes);
    EXPECT_EQ(EntriesIn(dir.Path), 1u) << "a temporary was left behind";

    // Nowhere to put the file, or a directory in the way.
    DocumentState s;
    s.Dirty = 1;
    EXPECT_FALSE(WriteDocument(dir / "no" / "such.plt", old, s));
    std::filesystem::create_directory(dir / "adir");
    EXPECT_FALSE(WriteDocument(dir / "adir", old, s));
    EXPECT_FALSE(WriteDocument("", old, s));
    EXPECT_EQ(s.Dirty, 1);
    EXPECT_EQ(s.Untitled, 1);
    EXPECT_EQ(EntriesIn(dir.Path), 2u);
}

TEST(Document, SaveThroughALinkReplacesItsTarget) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    const auto target = dir / "real" / "a.plt", link = dir / "a.plt";
    WriteFile(target, std::string(1424, '\0'));
    ::chmod(target.c_str(), 0604);
    // A relative link is resolved from the link's own folder, not from the working directory of
    // the test.
    std::filesystem::create_symlink("real/a.plt", link);
    DocumentState state;
    ASSERT_TRUE(WriteDocument(link, SampleRecord(), state));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), ImageBytes(SampleRecord()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 0604 is an unlikely mode for a new file, so finding it shows that the old file's mode was
    // carried over.
    EXPECT_EQ(st.st_mode & 07777, 0604u);

    // A link to a file not yet there creates it where the link points.
    std::filesystem::create_symlink("real/b.plt", dir / "b.plt");
    ASSERT_TRUE(WriteDocument(dir / "b.plt", SampleRecord(), state));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "real" / "b.plt")));
}

TEST(Document, RandomDocumentsNeverCrash) {
    TempDir dir;
    const auto path = dir / "random.plt";
    // A fixed seed gives the same 200 documents on every run, so a failure can be repeated.
    std::mt19937 rng(1423);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(1424, '\0');
        // Zeros are made common, about one byte in four, so that texts end at many different
        // places.
        for (char& c : bytes)
            c = static_cast<char>(rng() % 4 == 0 ? 0 : rng());
        WriteFile(path, bytes);
        FlyerRecord r = BuiltinDefaults();
        DocumentState state;
        ASSERT_EQ(LoadDocument(path, r, state), LoadResult::Ok);
        ASSERT_TRUE(AllTextsEnd(r));
        for (std::uint16_t flag :
             {r.IncludeFixed, r.IncludeARM, r.IncludeFHA, r.Conventional1, r.Conventional2, r.Conventional3})
            ASSERT_LE(flag, 1);
        // Reopening what was saved gives the same record.
        ASSERT_TRUE(WriteDocument(path, r, state));
        // Repairing must settle in one pass: a record repaired on the first load is saved and has
        // to load again unchanged.
        FlyerRecord again = BuiltinDefaults();
        ASSERT_EQ(LoadDocument(path, again, state), LoadResult::Ok);
        ASSERT_EQ(ToImage(again), ToImage(r));
    }
}

TEST(Document, ProposedNameIsTheFirstLineFitForAFileName) {
    struct Case {
        std::string Text; // Windows-1252
        std::string Name; // UTF-8
    };
    const std::string longLine(300, 'a');
    const std::string accented(200, '\xE9'); // two bytes each in UTF-8
    // Characters barred from Windows file names are dropped, not replaced, so 4/5: becomes 45.
    // Spaces and dots at the ends go, an extension .plt is not doubled, and a line with nothing
    // left gives an empty name instead of a bare .PLT.
    const Case cases[] = {
        {"123 Main Street, Ourtown", "123 Main Street, Ourtown.PLT"},
        {"12 Elm Road\r\nSpringfield", "12 Elm Road.PLT"},
        {"Lot 4/5: \"Oak\" <B>|C*?\\", "Lot 45 Oak BC.PLT"},
        {"  Caf\xE9 Row.  ", "Caf\xC3\xA9 Row.PLT"},
        {"Willow.plt", "Willow.PLT"},
        {"..\r\n", ""},
        {"", ""},
        // 255 bytes with the extension: 251 of the text.
        {longLine, std::string(251, 'a') + ".PLT"},
        // 125 characters of two bytes make 250; a 126th would pass 251.
        {accented,
         [] {
             std::string s;
             for (int i = 0; i < 125; ++i)
                 s += "\xC3\xA9";
             return s + ".PLT";
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedDocumentName(c.Text), c.Name) << c.Text;
}
