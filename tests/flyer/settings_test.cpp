#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "flyer/profile.h"
#include "flyer/record_image.h"
#include "flyer/settings.h"
#include "support/files.h"
#include "support/records.h"

using namespace porchlit;
using namespace porchlit::test;

namespace {

FlyerRecord FromIni(std::string text) {
    FlyerRecord r;
    std::memset(&r, 0x5A, sizeof r); // whatever was there before must not show through
    ReadSettings(r, IniFile(std::move(text)));
    return r;
}

void ExpectFont(const FontSpec& f, std::string_view face, int size, int style, std::uint32_t color) {
    EXPECT_EQ(Text(f.FaceName), face);
    EXPECT_EQ(f.PointSize, size);
    EXPECT_EQ(f.Style, style);
    EXPECT_EQ(f.Color, color);
    EXPECT_EQ(f.CharSet, 0);
}

} // namespace

TEST(Settings, NoFileGivesTheBuiltinDefaults) {
    TempDir dir;
    FlyerRecord r;
    std::memset(&r, 0x5A, sizeof r);
    ReadSettings(r, dir / "PORCHLIT.INI");
    EXPECT_EQ(ToImage(r), ToImage(BuiltinDefaults()));
}

TEST(Settings, ReadingRules) {
    struct Case {
        std::string_view Name;
        std::string Ini;
        std::function<void(const FlyerRecord&)> Check;
    };
    const Case cases[] = {
        {"no in any case", "[Include]\r\nTitle=No\r\nRealtor=NO\r\nDiscalimer=no\r\nSpecial=nO\r\n",
         [](const FlyerRecord& r) {
             EXPECT_EQ(r.IncludeTitle, 0);
             EXPECT_EQ(r.IncludeRealtor, 0);
             EXPECT_EQ(r.IncludeDisclaimer, 0);
             EXPECT_EQ(r.IncludeSpecial, 0);
             EXPECT_EQ(r.IncludeFootnote, 1);
         }},
        {"anything else is yes",
         "[Include]\r\nTitle=0\r\nRealtor=false\r\nDiscalimer=\r\nSpecial=non\r\n"
         "[Loan]\r\nIncludeFHA=  no  \r\nIncludeARM=\"no\"\r\nConventional2=n\r\n",
         [](const FlyerRecord& r) {
             EXPECT_EQ(r.IncludeTitle, 1);
             EXPECT_EQ(r.IncludeRealtor, 1);
             EXPECT_EQ(r.IncludeDisclaimer, 1);
             EXPECT_EQ(r.IncludeSpecial, 1);
             EXPECT_EQ(r.IncludeFHA, 0); // blanks trimmed
             EXPECT_EQ(r.IncludeARM, 0); // quotes removed
             EXPECT_EQ(r.Conventional2, 1);
         }},
        {"Disclaimer is not the key", "[Include]\r\nDisclaimer=no\r\n[Fonts]\r\nDisclaimer=Courier\r\n",
         [](const FlyerRecord& r) {
             EXPECT_EQ(r.IncludeDisclaimer, 1);
             ExpectFont(r.Fonts[6], "Times New Roman", 10, 2, 0);
         }},
        {"font items",
         "[Fonts]\r\nTitle=Times New Roman\r\nProperty=\r\nRealtor=Arial,,2\r\n"
         "TableRowHeading=Arial,x,2,0\r\nTableColHeading=,,Arial,,12,,3,,255,9\r\n"
         "TableValue= Courier New , -5 ,+7,-1\r\nDiscalimer=A,70000,65537,4294967297\r\n"
         "Banker=A,12pt,3b,255x\r\n"
         "Special=" +
             std::string(40, 'F') + ",9\r\n",
         [](const FlyerRecord& r) {
             ExpectFont(r.Fonts[0], "Times New Roman", 20, 0, 0);
             ExpectFont(r.Fonts[1], "Arial", 20, 0, 0);
             ExpectFont(r.Fonts[2], "Arial", 2, 0, 0); // the empty item is skipped
             ExpectFont(r.Fonts[3], "Arial", 0, 2, 0);
             ExpectFont(r.Fonts[4], "Arial", 12, 3, 255); // leading and repeated commas, fifth item ignored
             ExpectFont(r.Fonts[5], "Courier New ", -5, 7, 0xFFFFFFFF);
             ExpectFont(r.Fonts[6], "A", static_cast<std::int16_t>(70000 & 0xFFFF), 1, 1); // low bits kept
             ExpectFont(r.Fonts[7], "A", 12, 3, 255);
             ExpectFont(r.Fonts[8], std::string(31, 'F'), 9, 0, 0); // face cut to 31
             ExpectFont(r.Fonts[9], "Times New Roman", 10, 0, 0);
         }},
        {"texts cut to their field",
         "[Property]\r\nPrice=12345678901234567890\r\nLocation=" + std::string(300, 'L') +
             "\r\n[Loan]\r\nFHAInterest=\r\nFixedInterest= 8.5 \r\n",
         [](const FlyerRecord& r) {
             EXPECT_EQ(Text(r.Price), "123456789012345");
             EXPECT_EQ(Text(r.Location), std::string(127, 'L'));
             EXPECT_EQ(Text(r.FHAInterest), ""); // empty, not the default
             EXPECT_EQ(Text(r.FixedInterest), "8.5");
             EXPECT_EQ(Text(r.ARMInterest), "4.5");
         }},
        {"line breaks", "[Property]\r\nRealtor=A\\nB\\tC\\\r\n[Special]\r\nAd=one\\ntwo\r\n",
         [](const FlyerRecord& r) {
             EXPECT_EQ(Text(r.Realtor), "A\r\nB\r\nC\r");
             EXPECT_EQ(Text(r.SpecialAd), "one\r\ntwo");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Check(FromIni(c.Ini));
    }
}

TEST(Settings, WrittenForm) {
    FlyerRecord r = BuiltinDefaults();
    r.Fonts[0].Color = 255;
    r.Fonts[1].Style = 0x8001;
    r.Fonts[1].Color = 0x80000000;
    r.Fonts[2].PointSize = -12;
    r.Fonts[3].CharSet = 2;
    r.IncludeFHA = 2;      // a loan flag other than 1 is "no"
    r.IncludeFootnote = 2; // an include flag other than 0 is "yes"
    r.IncludeTitle = 0;
    r.Conventional3 = 0;
    SetText(r.Realtor, "A\r\nB");
    SetText(r.SpecialAd, "never written");
    IniFile ini("[Special]\r\nAd=kept\\nas it was\r\n");
    WriteSettings(r, ini);
    struct Want {
        std::string_view Section, Key, Value;
    };
    const Want wants[] = {
        {"Fonts", "Title", "Arial,24,2,255"},
        {"Fonts", "Property", "Arial,20,-32767,-2147483648"},
        {"Fonts", "Realtor", "Times New Roman,-12,0,0"},
        {"Fonts", "TableRowHeading", "Times New Roman,12,2,0"},
        {"Fonts", "Discalimer", "Times New Roman,10,2,0"},
        {"Include", "Title", "no"},
        {"Include", "Footnote", "yes"},
        {"Include", "Discalimer", "yes"},
        {"Loan", "IncludeFHA", "no"},
        {"Loan", "IncludeARM", "yes"},
        {"Loan", "Conventional3", "no"},
        {"Loan", "FHAMortgageInsPremium", "3.0"},
        {"Property", "Realtor", "A\\nB"},
        {"Property", "Location", "123 Main Street, Ourtown"},
        {"Special", "Ad", "kept\\nas it was"},
    };
    for (const Want& w : wants)
        EXPECT_EQ(ini.Find(w.Section, w.Key).value_or("<none>"), w.Value) << w.Section << "/" << w.Key;
    EXPECT_FALSE(ini.Find("Fonts", "Disclaimer"));
    EXPECT_FALSE(ini.Find("Include", "Disclaimer"));

    // The keys go into the file in the order they are read.
    const std::string& text = ini.Text();
    EXPECT_LT(text.find("[Fonts]"), text.find("[Include]"));
    EXPECT_LT(text.find("[Include]"), text.find("[Property]"));
    EXPECT_LT(text.find("[Property]"), text.find("[Loan]"));
    EXPECT_LT(text.find("Location="), text.find("Price="));
    EXPECT_LT(text.find("Conventional3="), text.find("FixedInterest="));
    EXPECT_LT(text.find("FHAInterest="), text.find("FixedClosingCost="));
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1); // CR LF line ends
}

TEST(Settings, SaveAndNewRecordAgain) {
    TempDir dir;
    const auto path = dir / "PORCHLIT.INI";
    WriteFile(path, "; my settings\n[Owner]\nName=Pat Banker\nCompany=First Bank\n[Special]\nAd=From\\nthe file\n");

    FlyerRecord saved = BuiltinDefaults();
    saved.Fonts[0] = {};
    SetText(saved.Fonts[0].FaceName, "Courier New");
    saved.Fonts[0].PointSize = 30;
    saved.Fonts[0].Style = 5;
    saved.Fonts[0].Color = 255;
    saved.Fonts[4].CharSet = 2;
    saved.IncludeSpecial = 0;
    saved.IncludeARM = 0;
    SetText(saved.Price, "$250,000.00");
    SetText(saved.FHAInterest, "6.25");
    SetText(saved.Realtor, "Line one\r\nLine two\r\n");
    SetText(saved.SpecialAd, "not saved");
    ASSERT_TRUE(WriteSettings(saved, path));

    const std::string text = ReadFile(path);
    EXPECT_EQ(
        text.rfind("; my settings\n[Owner]\nName=Pat Banker\nCompany=First Bank\n[Special]\nAd=From\\nthe file\n", 0),
        0u);
    const OwnerInfo owner = ReadOwner(path);
    EXPECT_EQ(owner.Name, "Pat Banker");
    EXPECT_EQ(owner.Company, "First Bank");

    FlyerRecord next;
    ReadSettings(next, path);
    FlyerRecord want = saved;
    want.Fonts[4].CharSet = 0;
    SetText(want.SpecialAd, "From\r\nthe file");
    EXPECT_EQ(ToImage(next), ToImage(want));
    EXPECT_EQ(Text(next.Realtor), "Line one\r\nLine two\r\n"); // the final break survives

    // Saving the same values again leaves the file as it is.
    ASSERT_TRUE(WriteSettings(next, path));
    EXPECT_EQ(ReadFile(path), text);
}

TEST(Settings, LineBreakEncoding) {
    const std::pair<std::string_view, std::string_view> encode[] = {
        {"A\r\nB", "A\\nB"}, {"A\r\n", "A\\n"},      {"A\r", "A"}, {"A\n", "A"},       {"A\nXB", "A\\nB"},
        {"A\rXB", "A\\nB"},  {"\r\n\r\n", "\\n\\n"}, {"", ""},     {"plain", "plain"}, {"a\\b", "a\\b"},
    };
    for (const auto& [in, out] : encode)
        EXPECT_EQ(EncodeLineBreaks(in), out) << in;

    const std::pair<std::string_view, std::string_view> decode[] = {
        {"A\\nB", "A\r\nB"}, {"A\\tB", "A\r\nB"}, {"A\\", "A\r"}, {"\\\\", "\r\n"}, {"\\\\\\", "\r\n\r"}, {"", ""},
        {"none", "none"},
    };
    for (const auto& [in, out] : decode) {
        EXPECT_EQ(DecodeLineBreaks(in), out) << in;
        std::string buffer(in);
        DecodeLineBreaks(buffer.data());
        EXPECT_EQ(buffer, out) << in;
    }
}

TEST(Settings, OwnerIsCutToItsLimits) {
    TempDir dir;
    const auto path = dir / "PORCHLIT.INI";
    EXPECT_EQ(ReadOwner(path).Name, "");
    WriteFile(path, "[owner]\r\nname=" + std::string(100, 'N') + "\r\ncompany=" + std::string(200, 'C') + "\r\n");
    const OwnerInfo owner = ReadOwner(path);
    EXPECT_EQ(owner.Name, std::string(63, 'N'));
    EXPECT_EQ(owner.Company, std::string(127, 'C'));
}

// What the installer's prompts start from: a key [Owner] lacks, or holds
// without '=', is nothing, so the prompt may offer a name of its own; a key
// that is there but empty stays empty.
TEST(Settings, FindOwnerTellsAMissingKeyFromAnEmptyOne) {
    const struct {
        const char* File;
        std::optional<std::string> Name, Company;
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"[Loan]\r\nName=x\r\n", std::nullopt, std::nullopt},
        {"[Owner]\r\nName=\r\nCompany= \"\" \r\n", "", ""},
        {"[Owner]\r\nName\r\nName=Later\r\n", std::nullopt, std::nullopt}, // the first key wins
        {"[owner]\r\ncompany = Bank \r\n", std::nullopt, "Bank"},
    };
    TempDir dir;
    const auto path = dir / "PORCHLIT.INI";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        WriteFile(path, c.File);
        const OwnerKeys keys = FindOwner(path);
        EXPECT_EQ(keys.Name, c.Name);
        EXPECT_EQ(keys.Company, c.Company);
    }
}

// Typed values are cut to their limits before the code page is asked, so a
// character past the limit cannot refuse what is kept; one within it does.
TEST(Settings, WriteOwnerUtf8CutsThenRefusesWhatTheCodePageLacks) {
    TempDir dir;
    const auto path = dir / "PORCHLIT.INI";
    const std::string han = "\xE4\xB8\xAD"; // U+4E2D, not in Windows-1252
    ASSERT_TRUE(WriteOwnerUtf8(std::string(63, 'n') + han, std::string(126, 'c') + "\xC3\xA9" + han, path));
    EXPECT_EQ(ReadFile(path),
              "[Owner]\r\nName=" + std::string(63, 'n') + "\r\nCompany=" + std::string(126, 'c') + "\xE9\r\n");
    const WriteResult refused = WriteOwnerUtf8("Pat", std::string(126, 'c') + han, path);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Reason, NotAnsiReason);
    EXPECT_EQ(ReadOwner(path).Name, std::string(63, 'n')); // nothing written
}

// Both keys are rewritten in place, in either order in the file, by a name
// shorter or longer than the old one: every other line stays as it was.
TEST(Settings, WriteOwnerRewritesBothKeysAndKeepsEveryOtherLine) {
    const struct {
        const char* Before;
        const char* After;
    } cases[] = {
        {"; top\r\n[Owner]\r\nName=Pat\r\nCompany=Old Co\r\n; after\r\n[Loan]\r\nA=1\r\n",
         "; top\r\n[Owner]\r\nName=Alexandra Lender\r\nCompany=New\r\n; after\r\n[Loan]\r\nA=1\r\n"},
        {"; top\r\n[Owner]\r\nCompany=Old Co\r\nName=Pat\r\n; after\r\n[Loan]\r\nA=1\r\n",
         "; top\r\n[Owner]\r\nCompany=New\r\nName=Alexandra Lender\r\n; after\r\n[Loan]\r\nA=1\r\n"},
        // A changed line is written as the program writes it, the key's
        // spelling kept and the blanks around '=' dropped.
        {"[Owner]\nName = Alexandra Lender\nCompany= Old Co\n[Loan]\nA=1",
         "[Owner]\nName=Pat\nCompany=New\n[Loan]\nA=1"},
        {"[Owner]\nCompany =Old Co\nname=Alexandra Lender\n[Loan]\nA=1", "[Owner]\nCompany=New\nname=Pat\n[Loan]\nA=1"},
    };
    TempDir dir;
    const std::filesystem::path ini = dir / "PORCHLIT.INI";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Before);
        WriteFile(ini, c.Before);
        const bool longer = std::string_view(c.After).find("Alexandra") != std::string_view::npos;
        ASSERT_TRUE(WriteOwnerUtf8(longer ? "Alexandra Lender" : "Pat", "New", ini));
        EXPECT_EQ(ReadFile(ini), c.After);
    }
}

// Only the first [Owner] counts, as the program reads it; a key missing from
// it goes after its last line; a settings file that cannot be read is left.
TEST(Settings, WriteOwnerEditsTheSectionTheProgramReadsAndNothingElse) {
    TempDir dir;
    const std::filesystem::path ini = dir / "PORCHLIT.INI";
    WriteFile(ini, "[Owner]\r\nCompany=A\r\n[Owner]\r\nName=Second\r\n");
    ASSERT_TRUE(WriteOwnerUtf8("N", "C", ini));
    EXPECT_EQ(ReadFile(ini), "[Owner]\r\nCompany=C\r\nName=N\r\n[Owner]\r\nName=Second\r\n");
    WriteFile(ini, "[Owner]\r\nCompany=A"); // no line end at the end
    ASSERT_TRUE(WriteOwnerUtf8("N", "C", ini));
    EXPECT_EQ(ReadFile(ini), "[Owner]\r\nCompany=C\r\nName=N\r\n");

    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    EXPECT_FALSE(WriteOwnerUtf8("N", "C", ini));
    EXPECT_TRUE(std::filesystem::is_directory(ini));
    EXPECT_FALSE(FindOwner(ini).Name);
}

TEST(Settings, PathIsBesideTheProgram) {
    // The test runs from the build tree, which has no ../share/porchlit.
    const auto path = SettingsPath();
    EXPECT_EQ(path.filename(), "PORCHLIT.INI");
    EXPECT_EQ(path.parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST(Settings, PathOfThePackageIsInTheUsersConfig) {
    namespace fs = std::filesystem;
    TempDir dir;
    // An installed package: usr/bin with usr/share/porchlit/porchlit.hlp.
    const fs::path packaged = dir / "usr/bin";
    fs::create_directories(packaged);
    fs::create_directories(dir / "usr/share/porchlit");
    WriteFile(dir / "usr/share/porchlit/porchlit.hlp", "help");
    // Anywhere else: a share/porchlit folder without the help file, and one
    // whose porchlit.hlp is a folder, do not count.
    const fs::path bare = dir / "home/bin";
    fs::create_directories(bare);
    fs::create_directories(dir / "home/share/porchlit/bin");
    const fs::path odd = dir / "odd/bin";
    fs::create_directories(odd);
    fs::create_directories(dir / "odd/share/porchlit/porchlit.hlp");

    struct Case {
        const char* Name;
        fs::path ProgramDir;
        const char* Xdg;
        const char* Home;
        fs::path Want;
    };
    const Case cases[] = {
        {"xdg set", packaged, "/cfg", "/h", "/cfg/porchlit/PORCHLIT.INI"},
        {"xdg unset", packaged, nullptr, "/h", "/h/.config/porchlit/PORCHLIT.INI"},
        {"xdg empty", packaged, "", "/h", "/h/.config/porchlit/PORCHLIT.INI"},
        {"xdg relative", packaged, "cfg", "/h", "/h/.config/porchlit/PORCHLIT.INI"},
        {"no home at all", packaged, nullptr, nullptr, packaged / "PORCHLIT.INI"},
        {"not the package", bare, "/cfg", "/h", bare / "PORCHLIT.INI"},
        {"help name is a folder", odd, "/cfg", "/h", odd / "PORCHLIT.INI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsPath(c.ProgramDir, c.Xdg, c.Home), c.Want) << c.Name;
    EXPECT_EQ(PackageDataDir(packaged), packaged.parent_path() / "share/porchlit");
}

TEST(Settings, FirstWriteMakesTheFolder) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path ini = dir / "config/porchlit/PORCHLIT.INI";
    ASSERT_TRUE(MakeSettingsFolder(ini));
    for (const fs::path& made : {dir / "config", dir / "config/porchlit"})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    FlyerRecord r;
    ReadSettings(r, ini);
    ASSERT_TRUE(WriteSettings(r, ini));
    // A folder that exists is kept as it is, its file too.
    fs::permissions(dir / "config", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(MakeSettingsFolder(ini));
    EXPECT_EQ(fs::status(dir / "config").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(fs::is_regular_file(ini));
    // A file where the folder should be is a failure, and stays.
    WriteFile(dir / "taken", "x");
    EXPECT_FALSE(MakeSettingsFolder(dir / "taken/porchlit/PORCHLIT.INI"));
    EXPECT_EQ(ReadFile(dir / "taken"), "x");
}

TEST(Settings, JunkFilesNeverCrash) {
    std::mt19937 rng(46);
    const std::string_view pieces[] = {
        "[Fonts]", "[Loan]", "[Property]", "[Include]", "[Special]", "Title=", "Realtor=",
        "Ad=",     "Price=", "\\",         ",",         "=",         "\r",     "\n",
        "\"",      "'",      "[",          "]",         ";",         "no",     std::string_view("\0", 1),
        "\xFF",    "-",      "99999999999"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 400);
        for (int i = 0; i < n; ++i) {
            if (rng() % 3 == 0)
                text.push_back(static_cast<char>(rng()));
            else
                text += pieces[rng() % std::size(pieces)];
        }
        IniFile ini(text);
        FlyerRecord r;
        ReadSettings(r, ini);
        ASSERT_TRUE(AllTextsEnd(r));
        WriteSettings(r, ini); // and writing into it keeps the file parseable
        FlyerRecord again;
        ReadSettings(again, ini);
        // It reads back as it was written. A line break is stored as a pair,
        // so a lone CR at the end of the realtor text (a cut pair) is lost.
        FlyerRecord want = r;
        std::string realtor(Text(r.Realtor));
        if (!realtor.empty() && realtor.back() == '\r')
            realtor.pop_back();
        SetText(want.Realtor, realtor);
        ASSERT_EQ(ToImage(again), ToImage(want)) << "round " << round;
    }
}

TEST(Settings, LastFolderIsKeptInWindows1252AndRefusedWhenItCannotBe) {
    TempDir dir;
    const auto ini = dir / "PORCHLIT.INI";
    WriteFile(ini, "[Owner]\r\nName=Pat\r\n");
    EXPECT_EQ(ReadLastFolder(ini), "");
    // "é" is two bytes in the path and the one byte 0xE9 in the file; a new
    // section comes after a blank line.
    ASSERT_TRUE(WriteLastFolder("/home/pat/Caf\xC3\xA9 listings", ini));
    EXPECT_EQ(ReadFile(ini), "[Owner]\r\nName=Pat\r\n\r\n[Files]\r\nLastFolder=/home/pat/Caf\xE9 listings\r\n");
    EXPECT_EQ(ReadLastFolder(ini), "/home/pat/Caf\xC3\xA9 listings");
    // Cyrillic, or bytes that are no UTF-8: not stored, the file untouched.
    for (const char* folder : {"/home/pat/\xD0\x94\xD0\xBE\xD0\xBC", "/home/pat/\xFF"}) {
        const WriteResult refused = WriteLastFolder(folder, ini);
        EXPECT_FALSE(refused.Ok) << folder;
        EXPECT_EQ(ReadLastFolder(ini), "/home/pat/Caf\xC3\xA9 listings") << folder;
    }
}
