// Bad input and real faults for the core: hostile settings files, saves
// onto a full or read-only disk and onto read-only files, every font size.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "analysis/draw_flyer.h"
#include "analysis/recording_surface.h"
#include "flyer/document.h"
#include "flyer/profile.h"
#include "flyer/record_image.h"
#include "flyer/settings.h"
#include "support/faults.h"
#include "support/records.h"

namespace porchlit::test {
namespace {

using namespace std::string_literals;

// Each call builds an equal record afresh, so a file saved from one call can be compared with the
// image of another.
FlyerRecord Edited() {
    FlyerRecord r = BuiltinDefaults();
    SetText(r.Location, "77 Harbor Lane");
    SetText(r.Price, "245000");
    return r;
}

TEST(HostileSettings, OddFilesReadWithoutTrouble) {
    // Make builds the bytes of the file and Check states what must be read from them; the loop
    // below runs both on one shared path.
    struct Case {
        const char* What;
        std::function<std::string()> Make;
        std::function<void(const FlyerRecord&)> Check;
        bool Save = true; // a save into it too (slow for 10 MB in a sanitizer build)
    };
    const Case cases[] = {
        {"10 MB of lines before the key",
         [] {
             // The junk sits in the same section as the wanted key, so the reader has to get
             // through all of it. Each line adds 41 bytes, and the loop stops at the first size of
             // 10,000,000 or more.
             std::string s = "[Loan]\r\n";
             while (s.size() < 10'000'000)
                 s += "Junk=filler filler filler filler filler\r\n";
             return s + "FixedInterest=6.5\r\n";
         },
         [](const FlyerRecord& r) { EXPECT_EQ(Text(r.FixedInterest), "6.5"); }, false},
        {"one line of 1 MB", [] { return "[Property]\r\nLocation=" + std::string(1'000'000, 'x') + "\r\nPrice=5\r\n"; },
         [](const FlyerRecord& r) {
             // The million characters are cut to 127, and the rest of the line must not spill
             // over: Price on the next line still reads as 5.
             EXPECT_EQ(Text(r.Location), std::string(127, 'x'));
             EXPECT_EQ(Text(r.Price), "5");
         }},
        {"NUL bytes",
         [] {
             // The s suffix keeps the length of the literal, so the bytes after the first NUL stay
             // in the string. The literal is split before 34 because \034 would be read as a
             // single octal character.
             return "[Property]\r\nPrice=12\0"
                    "34\r\n[Include]\r\nTitle=no\0junk\r\n[Fonts]\r\nTitle=\0Courier,9\r\n"
                    "[Lo\0an]\r\nFixedInterest=1\r\n"s;
         },
         [](const FlyerRecord& r) {
             // A value ends at a NUL, as the C string it is read as.
             EXPECT_EQ(Text(r.Price), "12");
             EXPECT_EQ(r.IncludeTitle, 0);
             // This value ends before its first character, so neither Courier nor 9 may come
             // through.
             EXPECT_EQ(Text(r.Fonts[SlotTitle].FaceName), "Arial");
             EXPECT_EQ(r.Fonts[SlotTitle].PointSize, 20);
             EXPECT_EQ(Text(r.FixedInterest), "7.0"); // "[Lo\0an]" is another section
         }},
        {"no line end at the end", [] { return std::string("[Loan]\r\nARMInterest=3.5"); },
         [](const FlyerRecord& r) { EXPECT_EQ(Text(r.ARMInterest), "3.5"); }},
        {"CR-only line ends",
         [] { return std::string("[Loan]\rARMInterest=3.5\rFHAInterest=6\r[Include]\rTitle=no\r"); },
         [](const FlyerRecord& r) {
             EXPECT_EQ(Text(r.ARMInterest), "3.5");
             EXPECT_EQ(Text(r.FHAInterest), "6");
             EXPECT_EQ(r.IncludeTitle, 0);
         }},
    };
    TempDir dir;
    const fs::path path = dir / "PORCHLIT.INI";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string text = c.Make();
        // Opening the file for writing truncates it, so nothing saved by the previous case is left
        // for this one to read.
        WriteFile(path, text);
        FlyerRecord r;
        ReadSettings(r, path);
        c.Check(r);
        if (!c.Save)
            continue;

        // Saving into such a file keeps it readable.
        EXPECT_TRUE(WriteSettings(Edited(), path));
        FlyerRecord again;
        ReadSettings(again, path);
        EXPECT_EQ(Text(again.Location), "77 Harbor Lane");
        EXPECT_EQ(Text(again.Price), "245000");
    }
}

TEST(HostileSettings, StoredValuesReadBackAsTheyWere) {
    // Blanks at the ends and outer quotes would be taken off by reading.
    const char* values[] = {"  two blanks before", "a blank after ", "\"quoted\"", "'single'", "\"", "\t"};
    for (const char* value : values) {
        IniFile ini("[Property]\r\nLocation=old\r\n");
        ini.SetString("Property", "Location", value);
        EXPECT_EQ(ini.GetString("Property", "Location", "", 128), value) << ini.Text();
        // The first check asks the object that was just changed; this one parses its text again,
        // so quoting that only works in memory would show.
        IniFile reread(ini.Text());
        EXPECT_EQ(reread.GetString("Property", "Location", "", 128), value);
    }
    // A face name of blanks survives inside its font value.
    FlyerRecord r = BuiltinDefaults();
    SetText(r.Fonts[SlotTitle].FaceName, "  Spaced Face");
    IniFile ini;
    WriteSettings(r, ini);
    FlyerRecord back;
    ReadSettings(back, ini);
    EXPECT_EQ(Text(back.Fonts[SlotTitle].FaceName), "  Spaced Face");
}

TEST(LongNames, DocumentsSaveUnderAnyNameTheSystemAllows) {
    TempDir dir;
    std::string deep;
    // Each piece is 201 bytes, so the loop ends after six of them, at 1206. Every single directory
    // name stays at 200, and only the path as a whole is long.
    while (deep.size() < 1100)
        deep += std::string(200, 'd') + "/";
    // With its extension the first name has 255 bytes, the usual Linux limit for one name, so a
    // temporary named by adding to it could not be created.
    for (const std::string& name : {std::string(251, 'n') + ".PLT", deep + "long.PLT"}) {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        DocumentState state;
        ASSERT_TRUE(WriteDocument(path, Edited(), state)) << name.size();
        // The first save creates the file and this one replaces it; both must work at these
        // lengths.
        ASSERT_TRUE(WriteDocument(path, Edited(), state)) << "replacing it " << name.size();
        EXPECT_EQ(ReadFile(path), ImageBytes(Edited()));
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left behind";
    }
}

// Saves that cannot be made change nothing: no byte of the old file, no
// temporary left beside it, the window's state as it was.
void ExpectSavesRefused(const fs::path& dir, const std::string& oldDocument, const std::string& oldSettings) {
    // Counted before any save is tried, so that a leftover temporary shows as a higher number at
    // the end.
    const std::size_t entries = EntriesIn(dir);
    DocumentState state;
    // Starting from 1 makes it visible if a refused save marks the document as saved.
    state.Dirty = 1;
    state.Untitled = 0;
    EXPECT_FALSE(WriteDocument(dir / "house.plt", Edited(), state));
    EXPECT_EQ(state.Dirty, 1);
    EXPECT_FALSE(WriteSettings(Edited(), dir / "PORCHLIT.INI"));
    EXPECT_EQ(ReadFile(dir / "house.plt"), oldDocument);
    EXPECT_EQ(ReadFile(dir / "PORCHLIT.INI"), oldSettings);
    EXPECT_EQ(EntriesIn(dir), entries) << "a temporary was left behind";
}

TEST(FaultySaves, FullOrReadOnlyDiskKeepsThePreviousFiles) {
    TempDir mount;
    ScratchDisk disk(mount / "disk", 64 * 1024, 16);
    if (!disk.Available())
        GTEST_SKIP() << "no mount namespace here";
    const fs::path dir = disk.Path();
    DocumentState state;
    ASSERT_TRUE(WriteDocument(dir / "house.plt", BuiltinDefaults(), state));
    ASSERT_TRUE(WriteSettings(BuiltinDefaults(), dir / "PORCHLIT.INI"));
    const std::string oldDocument = ReadFile(dir / "house.plt"), oldSettings = ReadFile(dir / "PORCHLIT.INI");
    // ReadFile gives an empty string for a file it cannot open, so these two checks make sure that
    // the later comparisons are against real contents.
    ASSERT_EQ(oldDocument.size(), RecordSize);
    ASSERT_FALSE(oldSettings.empty());

    {
        SCOPED_TRACE("disk full");
        disk.Fill();
        ExpectSavesRefused(dir, oldDocument, oldSettings);
        // Room has to be given back before the next block, or its saves would fail for this reason
        // and not for the missing inode.
        disk.Unfill();
    }
    {
        SCOPED_TRACE("no inode left");
        disk.FillInodes();
        ExpectSavesRefused(dir, oldDocument, oldSettings);
        // The result carries the system's error besides converting to false, and running out of
        // inodes is reported as ENOSPC, just like a full disk.
        EXPECT_EQ(WriteSettings(Edited(), dir / "PORCHLIT.INI").Errno, ENOSPC);
        disk.UnfillInodes();
    }
    {
        SCOPED_TRACE("disk turned read-only");
        // If the switch failed, the saves below would succeed and overwrite the files, so the test
        // stops here instead.
        ASSERT_TRUE(disk.SetReadOnly(true));
        ExpectSavesRefused(dir, oldDocument, oldSettings);
        ASSERT_TRUE(disk.SetReadOnly(false));
    }
    // With room again the same saves go through.
    EXPECT_TRUE(WriteDocument(dir / "house.plt", Edited(), state));
    EXPECT_EQ(ReadFile(dir / "house.plt"), ImageBytes(Edited()));
}

TEST(FaultySaves, ReadOnlyFilesAreNeitherReplacedNorTruncated) {
    TempDir dir;
    PlainUser user;
    // The user owns the directory and may therefore create and rename files in it. Renaming over a
    // file does not ask for write permission on that file, so the refusal has to come from the
    // writer looking at the 0444 mode.
    user.Own(dir.Path);
    DocumentState state;
    ASSERT_TRUE(WriteDocument(dir / "house.plt", BuiltinDefaults(), state));
    ASSERT_TRUE(WriteSettings(BuiltinDefaults(), dir / "PORCHLIT.INI"));
    for (const char* name : {"house.plt", "PORCHLIT.INI"}) {
        user.Own(dir / name);
        ::chmod((dir / name).c_str(), 0444);
    }
    const std::string oldDocument = ReadFile(dir / "house.plt"), oldSettings = ReadFile(dir / "PORCHLIT.INI");
    // Root is not held back by mode bits, so the saves must be tried as the plain user for the
    // refusal to be seen.
    user.Enter();
    ExpectSavesRefused(dir.Path, oldDocument, oldSettings);
    user.Leave();
}

TEST(HostileDocuments, EveryFontSizeLaysOut) {
    // Every size a damaged or hand-made document can hold: each section goes
    // through the whole range in steps of ten, and together they take every
    // value once.
    FlyerRecord record = BuiltinDefaults();
    // Holds the 255 byte values from 1 to 255; 0 is left out because it would end the text.
    std::string every;
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    SetText(record.Realtor, every);
    SetText(record.SpecialAd, every);
    RecordingSurface surface;
    // The counter is an int so that it can pass 32767 and end the loop. The last round starts at
    // 32762: slots 0 to 5 take 32762 to 32767, and the clamp holds the others at 32767, where the
    // cast would otherwise wrap 32768 to -32768.
    for (int first = -32768; first <= 32767; first += FontSlotCount) {
        for (int slot = 0; slot < FontSlotCount; ++slot)
            record.Fonts[slot].PointSize = static_cast<std::int16_t>(std::min(first + slot, 32767));
        surface.Clear();
        const SectionRects sections = DrawFlyer(record, "Pat Banker", "First Lakeside Mortgage", surface);
        // The title starts at 2880 whatever its size, and even a negative size may not put its
        // bottom above its top. An assertion that ends the test keeps one fault from being
        // reported for thousands of rounds.
        ASSERT_EQ(sections[SlotTitle].Top, 2880) << first;
        ASSERT_GE(sections[SlotTitle].Bottom, 2880) << first;
        // However tall the property section grows, the banker section must begin at or below its
        // end.
        ASSERT_GE(sections[SlotBanker].Top, sections[SlotProperty].Bottom) << first;
    }
}

} // namespace
} // namespace porchlit::test
