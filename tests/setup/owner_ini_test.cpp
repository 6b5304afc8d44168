// [Owner] in the installed settings file: what the program will read back,
// in its code page, with every other byte kept.
#include "setup/owner_ini.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Typed text (UTF-8) against the Windows-1252 bytes the file must hold.
TEST(OwnerIni, ValuesAreStoredInTheProgramsCodePage) {
    const struct {
        const char* Typed;
        const char* Stored;
    } cases[] = {
        {"Jos\xC3\xA9 M\xC3\xBCller", "Jos\xE9 M\xFCller"},                         // Latin-1 letters keep their byte
        {"\xE2\x82\xAC 5 \xE2\x80\x94 O\xE2\x80\x99Neil", "\x80 5 \x97 O\x92Neil"}, // euro, dash, quote
        {"\xE4\xB8\xAD \xF0\x9F\x8F\xA0", "? ?"},                                   // not in the code page
        {"caf\xE9", "caf\xE9"}, // a byte that is no UTF-8 stays as it was
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        ASSERT_TRUE(WriteOwnerValues(dir / "PORCHLIT.INI", c.Typed, ""));
        EXPECT_EQ(ReadFile(dir / "PORCHLIT.INI"), std::string("[Owner]\r\nName=") + c.Stored + "\r\nCompany=\r\n");
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(c.Stored)), c.Stored);
        fs::remove(dir / "PORCHLIT.INI");
    }
    // The limits count characters, not bytes.
    std::string name;
    for (int i = 0; i < 70; ++i)
        name += "\xC3\xA9";
    ASSERT_TRUE(WriteOwnerValues(dir / "PORCHLIT.INI", name, std::string(130, 'c')));
    EXPECT_EQ(ReadFile(dir / "PORCHLIT.INI"),
              "[Owner]\r\nName=" + std::string(63, '\xE9') + "\r\nCompany=" + std::string(127, 'c') + "\r\n");
    const OwnerValues back = ReadOwnerValues(dir / "PORCHLIT.INI");
    EXPECT_EQ(back.Name, FirstCharacters(name, 63));
    EXPECT_EQ(back.Company, std::string(127, 'c'));
}

// The C library's table of the code page, an independent source: each byte
// it defines is what the installer stores for that character, and reads back.
TEST(OwnerIni, EveryCharacterOfTheCodePageIsItsByte) {
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int defined = 0;
    for (int b = 0x20; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8] = {};
        char* from = &in;
        char* to = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1))
            continue; // one of the five bytes the code page leaves undefined
        ++defined;
        const std::string utf8(out, to);
        EXPECT_EQ(Utf8ToAnsi(utf8), std::string(1, in)) << b;
        EXPECT_EQ(AnsiToUtf8(std::string(1, in)), utf8) << b;
    }
    iconv_close(cd);
    EXPECT_EQ(defined, 256 - 0x20 - 5) << "the C library's table is not the one expected";
}

// Only the first [Owner] counts, as the program reads it; a key missing from
// it goes after its last line; a settings file that cannot be read is left.
TEST(OwnerIni, EditsTheSectionTheProgramReadsAndNothingElse) {
    TempDir dir;
    const fs::path ini = dir / "PORCHLIT.INI";
    WriteFile(ini, "[Owner]\r\nCompany=A\r\n[Owner]\r\nName=Second\r\n");
    ASSERT_TRUE(WriteOwnerValues(ini, "N", "C"));
    EXPECT_EQ(ReadFile(ini), "[Owner]\r\nCompany=C\r\nName=N\r\n[Owner]\r\nName=Second\r\n");
    WriteFile(ini, "[Owner]\r\nCompany=A"); // no line end at the end
    ASSERT_TRUE(WriteOwnerValues(ini, "N", "C"));
    EXPECT_EQ(ReadFile(ini), "[Owner]\r\nCompany=C\r\nName=N\r\n");

    fs::remove(ini);
    fs::create_directory(ini);
    EXPECT_FALSE(WriteOwnerValues(ini, "N", "C"));
    EXPECT_TRUE(fs::is_directory(ini));
    EXPECT_FALSE(ReadOwnerValues(ini).Name);
}

TEST(OwnerIni, AccountNameIsTheCommentFieldUpToItsFirstComma) {
    std::string expected;
    if (FILE* pipe = ::popen("getent passwd \"$(id -u)\" | cut -d: -f5 | cut -d, -f1", "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            expected += buffer;
        ::pclose(pipe);
    }
    if (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    EXPECT_EQ(AccountFullName(), expected);
}

} // namespace
} // namespace porchlit
