/*
 * Checks how INI text is looked up and changed, first in memory through IniFile, then on disk
 * through GetPrivateProfileString and WritePrivateProfileString. The memory tests run tables of
 * cases and compare whole texts byte for byte, so a changed blank or line end fails them. The disk
 * tests work in a temporary directory and also cover what must stay untouched when a write fails
 * or goes through a link.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "flyer/profile.h"
#include "support/files.h"

using namespace porchlit;
using namespace porchlit::test;

TEST(Profile, LookupRules) {
    // One text holds the awkward line forms. A lone CR ends the Price line, so Tab starts a new
    // line although no LF comes between them, and the last line has no end at all.
    const std::string text = "; a comment=not a key\r\n"
                             "top=before any section\r\n"
                             "[Fonts]\r\n"
                             "  Title  =  Arial,24,2,0  \r\n"
                             "title=second one loses\r\n"
                             "Quoted=\"Times New Roman\"\r\n"
                             "Single='x'\r\n"
                             "Unmatched=\"abc'\r\n"
                             "Lone=\"\r\n"
                             "Empty=\r\n"
                             "NoEquals\r\n"
                             "Inner=a=b\r\n"
                             "; Hidden=1\r\n"
                             "[ Loan ]\n"
                             "Price=100000\r"
                             "Tab=\tx\t\n"
                             "[fonts]\r\n"
                             "Later=only in the second Fonts section\r\n"
                             "[ABCDEFGHIJKLMNOPQRSTUVWXYZ]\r\n"
                             "abcdefghijklmnopqrstuvwxyz=every letter\r\n"
                             "@[\\]^_=not letters\r\n"
                             "[Last]\r\n"
                             "End=no line end";
    const IniFile ini(text);
    // Size counts a terminating NUL, as the Windows call of that name does, so a result has at
    // most Size - 1 characters and sizes 0 and 1 both give "". The default is cut in the same way:
    // "default" at size 4 gives "def".
    struct Case {
        std::string_view Section, Key, Default;
        std::size_t Size;
        std::string_view Want;
    };
    // Quotes go only as a matching pair: "abc' keeps both marks, and a single " is too short to be
    // a pair. The last row guards against folding by setting bit 0x20, which would turn '@' (0x40)
    // into '`' (0x60) and '_' (0x5F) into 0x7F, and so find the key of the row before it.
    const Case cases[] = {
        {"Fonts", "Title", "d", 256, "Arial,24,2,0"},     // blanks trimmed, first match wins
        {"FONTS", "TITLE", "d", 256, "Arial,24,2,0"},     // case-insensitive
        {"Fonts", "Quoted", "d", 256, "Times New Roman"}, // one pair of outer quotes removed
        {"Fonts", "Single", "d", 256, "x"},
        {"Fonts", "Unmatched", "d", 256, "\"abc'"},
        {"Fonts", "Lone", "d", 256, "\""},
        {"Fonts", "Empty", "d", 256, ""}, // empty value, not the default
        {"Fonts", "NoEquals", "d", 256, "d"},
        {"Fonts", "Inner", "d", 256, "a=b"},
        {"Fonts", "Hidden", "d", 256, "d"}, // comment line
        {"Fonts", "; Hidden", "d", 256, "d"},
        {"Fonts", "Later", "d", 256, "d"}, // only the first matching section counts
        {"Fonts", "top", "d", 256, "d"},
        {"Loan", "Price", "d", 256, "100000"}, // LF and CR line ends
        {"Loan", "Tab", "d", 256, "x"},
        {"Loan", "Missing", "dflt", 256, "dflt"},
        {"Nope", "Price", "dflt", 256, "dflt"},
        {"Last", "End", "d", 256, "no line end"},
        {"Fonts", "Title", "d", 6, "Arial"}, // cut to size - 1
        {"Fonts", "Title", "d", 1, ""},
        {"Fonts", "Title", "d", 0, ""},
        {"Nope", "x", "default", 4, "def"},
        // Case folds A to Z and nothing else: '@' and '[' to '_' sit beside the letters.
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "d", 256, "every letter"},
        {"abcdefghijklmnopqrstuvwxyz", "@[\\]^_", "d", 256, "not letters"},
        {"abcdefghijklmnopqrstuvwxyz", "`{|}~\x7F", "d", 256, "d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetString(c.Section, c.Key, c.Default, c.Size), c.Want) << c.Section << "/" << c.Key;
}

TEST(Profile, WritesTouchOnlyTheirLine) {
    const std::string before = "; settings\r\n"
                               "[Fonts]\r\n"
                               "Title = Arial\r\n"
                               "; keep me\r\n"
                               "Other=1\r\n"
                               "\r\n"
                               "[Owner]\n"
                               "Name=Pat\n";
    // The writes share one object and the text is compared once at the end, so their order matters
    // to the expected result.
    IniFile ini(before);
    ini.SetString("fonts", "TITLE", "Times");            // replaced in place, key keeps its spelling
    // The new line goes before the blank line that closes the section, so the gap ahead of [Owner]
    // stays.
    ini.SetString("Fonts", "New", "2");                  // appended after the section's last key
    ini.SetString("Owner", "Name", "Pat");               // unchanged value: line untouched
    ini.SetString("Include", "Title", "no");             // new section at the end
    // The value ends at its first line break; otherwise "[Evil]" would become a section header.
    // [Include] already follows by now, so this line is inserted mid-text, and it ends in CR LF
    // although its neighbours use LF.
    ini.SetString("Owner", "Company", "Bank\r\n[Evil]"); // a value is one line
    EXPECT_EQ(ini.Text(), "; settings\r\n"
                          "[Fonts]\r\n"
                          "Title=Times\r\n"
                          "; keep me\r\n"
                          "Other=1\r\n"
                          "New=2\r\n"
                          "\r\n"
                          "[Owner]\n"
                          "Name=Pat\n"
                          "Company=Bank\r\n"
                          "\r\n"
                          "[Include]\r\n"
                          "Title=no\r\n");
    EXPECT_EQ(ini.GetString("Owner", "Company", "", 256), "Bank");
    EXPECT_EQ(ini.GetString("Fonts", "New", "", 256), "2");
}

TEST(Profile, WritesAtTheEdgesOfTheFile) {
    struct Case {
        std::string_view Before, Section, Key, Value, After;
    };
    // A last line without an end gets one before anything is added. A new section is set off by
    // one blank line, but not in an empty text and not when a blank line is already there. A
    // replaced line keeps its own end, here a lone CR. A bare "x" counts as the key for a write,
    // though a lookup treats such a line as missing.
    const Case cases[] = {
        {"", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"[A]\r\nx=1", "B", "k", "v", "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"[A]\r\nx=1\r\n\r\n", "B", "k", "v", "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"[A]\rx=1\r", "A", "x", "", "[A]\rx=\r"},
        {"[A]\r\nx\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
    };
    for (const Case& c : cases) {
        IniFile ini{std::string(c.Before)};
        ini.SetString(c.Section, c.Key, c.Value);
        EXPECT_EQ(ini.Text(), c.After) << c.Before;
    }
}

TEST(Profile, FileOperations) {
    TempDir dir;
    const auto path = dir / "sub.ini";
    // The steps build on each other: the file is absent, then created, then changed, and the last
    // read uses the other letter case.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "none", 256, path), "none"); // no file
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", path));             // creates it
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=v\r\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "w", path));
    EXPECT_EQ(GetPrivateProfileString("a", "K", "none", 256, path), "w");

    // A directory that does not exist: the write fails quietly.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", dir / "missing" / "x.ini"));
    // A path that is a directory is neither read nor replaced.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "none", 256, dir.Path), "none");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", dir.Path));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path));
}

TEST(Profile, SaveFollowsALinkAndKeepsPermissions) {
    TempDir dir;
    const auto real = dir / "real.ini", link = dir / "link.ini";
    WriteFile(real, "[A]\r\nk=1\r\n");
    ::chmod(real.c_str(), 0640);
    // The relative target is resolved from the link's own directory, not from the directory the
    // test runs in.
    std::filesystem::create_symlink("real.ini", link);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", link));
    // is_symlink looks at the link itself, so a save that renamed a new file over the link would
    // fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "[A]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask keeps the set-id and sticky bits along with the permissions and drops the file
    // type. 0640 differs from the 0600 of a mkstemp file and from the usual 0644, so a mode that
    // was not carried over shows.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::EntriesIn(dir.Path), 2u); // no temporary left
}
