// [Owner] in the installed settings file, as the installer stores it: what
// the program will read back, in its code page, with every other byte kept.
#include "flyer/ansi.h"
#include "flyer/settings.h"
#include "setup/owner_ini.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Typed text (UTF-8) against the Windows-1252 bytes the file must hold. A
// character the code page lacks is refused, never changed: nothing is stored.
TEST(OwnerIni, ValuesAreStoredInTheProgramsCodePage) {
    const struct {
        const char* Typed;
        const char* Stored; // null: refused
    } cases[] = {
        {"Jos\xC3\xA9 M\xC3\xBCller", "Jos\xE9 M\xFCller"},                         // Latin-1 letters keep their byte
        {"\xE2\x82\xAC 5 \xE2\x80\x94 O\xE2\x80\x99Neil", "\x80 5 \x97 O\x92Neil"}, // euro, dash, quote
        {"Lee \xE4\xB8\xAD", nullptr},                                              // not in the code page
        {"Lee \xF0\x9F\x8F\xA0", nullptr},
        {"caf\xE9", nullptr}, // a byte that is no UTF-8
    };
    TempDir dir;
    const fs::path ini = dir / "PORCHLIT.INI";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        WriteFile(ini, "[Owner]\r\nName=Old\r\n");
        const WriteResult stored = WriteOwnerUtf8(c.Typed, "", ini);
        EXPECT_EQ(stored.Ok, c.Stored != nullptr);
        EXPECT_EQ(stored.Reason, c.Stored ? "" : NotAnsiReason);
        EXPECT_EQ(ReadFile(ini), c.Stored ? std::string("[Owner]\r\nName=") + c.Stored + "\r\nCompany=\r\n"
                                          : "[Owner]\r\nName=Old\r\n");
        EXPECT_EQ(FitsCodePage(c.Typed), c.Stored != nullptr);
    }
    // A byte the code page leaves undefined reads back as its C1 control
    // and is stored again as the same byte.
    WriteFile(ini, "[Owner]\r\nName=A\x81\r\nCompany=\r\n");
    const std::optional<std::string> odd = FindOwner(ini).Name;
    ASSERT_TRUE(odd);
    ASSERT_TRUE(WriteOwnerUtf8(AnsiToUtf8(*odd), "", ini));
    EXPECT_EQ(ReadFile(ini), "[Owner]\r\nName=A\x81\r\nCompany=\r\n");

    // The limits count characters, not bytes.
    fs::remove(ini);
    std::string name;
    for (int i = 0; i < 70; ++i)
        name += "\xC3\xA9";
    ASSERT_TRUE(WriteOwnerUtf8(name, std::string(130, 'c'), ini));
    EXPECT_EQ(ReadFile(ini),
              "[Owner]\r\nName=" + std::string(63, '\xE9') + "\r\nCompany=" + std::string(127, 'c') + "\r\n");
    const OwnerKeys back = FindOwner(ini);
    ASSERT_TRUE(back.Name);
    EXPECT_EQ(AnsiToUtf8(*back.Name), FirstCharacters(name, 63));
    EXPECT_EQ(back.Name->size(), 63u);
    EXPECT_EQ(back.Company, std::string(127, 'c'));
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
