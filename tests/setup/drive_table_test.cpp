#include "setup/drive_table.h"
#include "support/files.h"
#include "support/scoped_state.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

using test::ScopedCwd;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

TEST(DriveTable, DosPathsMapToHostPathsFindingExistingNamesInAnyCase) {
    TempDir home;
    WriteFile(home / "PorchLit" / "PORCHLIT.EXE", "x");
    DriveTable drives;
    drives.Map('c', home.Path);
    ScopedCwd cwd;
    ASSERT_TRUE(drives.ChangeDirectory("C:\\"));

    const struct {
        std::string Dos;
        std::optional<fs::path> Host;
    } cases[] = {
        {"c:\\porchlit\\porchlit.exe", home / "PorchLit/PORCHLIT.EXE"},
        {"C:/PORCHLIT/New.Hlp", home / "PorchLit/New.Hlp"}, // new names as given
        {"c:\\porchlit\\..\\..\\x", home / "x"},            // never above the root
        {"c:", home.Path},                                  // a drive alone is its root
        {"c:\\", home.Path},
        {"porchlit", home / "PorchLit"}, // relative to the current directory
        {"\\porchlit", home / "PorchLit"},
        {"d:\\porchlit", std::nullopt}, // no such drive
        {"1:\\x", std::nullopt},
        // A host path: from the host's root, whatever the current drive.
        {home.Path.string() + "/porchlit\\porchlit.exe", home / "PorchLit/PORCHLIT.EXE"},
        {"/", fs::path("/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dos);
        EXPECT_EQ(drives.HostPath(c.Dos), c.Host);
    }
    EXPECT_TRUE(drives.FileExists("C:\\PORCHLIT\\porchlit.exe"));
    EXPECT_FALSE(drives.FileExists("C:\\PORCHLIT")); // a directory is no file
    EXPECT_EQ(drives.DosPath(home / "PorchLit/PORCHLIT.EXE"), "C:\\PorchLit\\PORCHLIT.EXE");
    EXPECT_EQ(drives.DosPath(home.Path), "C:\\");
    EXPECT_EQ(drives.DosPath("/"), std::nullopt);

    // A name longer than the file system takes still maps there and back.
    const std::string longName(256, 'x');
    EXPECT_EQ(drives.HostPath("c:\\" + longName), home / longName);
    EXPECT_EQ(drives.DosPath(home / longName), "C:\\" + longName);
    // No DOS path names a host folder with a backslash in its name.
    fs::create_directories(home / "dl\\med");
    EXPECT_EQ(drives.DosPath(home / "dl\\med" / "SETUP"), std::nullopt);
}

TEST(DriveTable, CurrentDirectoryAndOneLevelOfDirectoryCreation) {
    TempDir home;
    DriveTable drives;
    drives.Map('C', home.Path);
    ScopedCwd cwd;
    EXPECT_FALSE(drives.ChangeDirectory("c:\\new\\sub"));
    EXPECT_FALSE(drives.MakeDirectory("c:\\new\\sub")); // its parent is missing
    EXPECT_TRUE(drives.MakeDirectory("c:\\new"));
    EXPECT_FALSE(drives.MakeDirectory("c:\\NEW")); // there already
    ASSERT_TRUE(drives.ChangeDirectory("C:\\NEW"));
    EXPECT_EQ(drives.CurrentDirectory(), "C:\\new");
    EXPECT_EQ(fs::current_path(), home / "new");
    EXPECT_TRUE(drives.MakeDirectory("sub"));
    EXPECT_TRUE(fs::is_directory(home / "new/sub"));
    EXPECT_FALSE(drives.MakeDirectory("q:\\x"));

    // A host folder as the current directory: relative names start there.
    const std::string host = (home / "new/sub").string();
    ASSERT_TRUE(drives.ChangeDirectory(host));
    EXPECT_EQ(drives.CurrentDirectory(), host);
    EXPECT_EQ(fs::current_path(), home / "new/sub");
    EXPECT_EQ(drives.HostPath("x\\y"), home / "new/sub/x/y");
    EXPECT_EQ(drives.HostPath("\\x"), fs::path("/x"));
    EXPECT_EQ(drives.HostPath("c:\\x"), home / "x");
}

TEST(DriveTable, FreeSpaceIsSixtyFourBitAndUnqueryableDrivesGiveNothing) {
    TempDir home;
    DriveTable drives;
    drives.Map('C', home.Path);
    drives.Map('D', home / "missing");
    ASSERT_TRUE(drives.FreeSpace(3).has_value());
    EXPECT_GT(*drives.FreeSpace(3), 0u);
    EXPECT_EQ(drives.FreeSpace(4), std::nullopt); // a drive whose directory is not there
    EXPECT_EQ(drives.FreeSpace(5), std::nullopt); // an unmapped drive
    EXPECT_EQ(drives.FreeSpace(0), std::nullopt);
    EXPECT_EQ(drives.FreeSpace(27), std::nullopt);
}

TEST(DriveTable, FromEnvironmentHomeOverridesAndTheMediumAsDriveA) {
    TempDir root;
    fs::create_directories(root / "home/medium");
    fs::create_directories(root / "floppy");
    fs::create_directories(root / "other");
    ScopedCwd cwd;
    fs::current_path(root.Path);
    ScopedEnv home("HOME", (root / "home").c_str());
    {
        ScopedEnv drivesEnv("PORCHLIT_DRIVES", nullptr);
        const auto drives = DriveTable::FromEnvironment(root / "floppy");
        EXPECT_EQ(drives.Root('C'), root / "home");
        EXPECT_EQ(drives.Root('A'), root / "floppy");
        EXPECT_EQ(drives.CurrentDirectory(), "A:\\"); // the working directory lies on no drive
        // Started from inside the home directory, the installer is on C:.
        const auto fromHome = DriveTable::FromEnvironment(root / "home/medium");
        EXPECT_EQ(fromHome.Root('A'), fs::path());
        EXPECT_EQ(fromHome.DosPath(root / "home/medium/SETUP"), "C:\\medium\\SETUP");
        // A medium in a folder whose name holds a backslash is drive A: too.
        fs::create_directories(root / "home/dl\\med");
        const auto fromOddName = DriveTable::FromEnvironment(root / "home/dl\\med");
        EXPECT_EQ(fromOddName.Root('A'), root / "home/dl\\med");
        EXPECT_EQ(fromOddName.DosPath(root / "home/dl\\med/SETUP"), "A:\\SETUP");
    }
    {
        const std::string mapping = "C=" + (root / "other").string() + ";D=" + (root / "home").string() + ";bad;Q";
        ScopedEnv drivesEnv("PORCHLIT_DRIVES", mapping.c_str());
        const auto drives = DriveTable::FromEnvironment(root / "home/medium");
        EXPECT_EQ(drives.Root('C'), root / "other");
        EXPECT_EQ(drives.Root('D'), root / "home");
        EXPECT_EQ(drives.DosPath(root / "home/medium/SETUP"), "D:\\medium\\SETUP");
    }
    {
        // Without HOME, C: is still the account's home, as for the program.
        const passwd* account = ::getpwuid(::getuid());
        ASSERT_TRUE(account && account->pw_dir);
        ScopedEnv noHome("HOME", nullptr);
        ScopedEnv drivesEnv("PORCHLIT_DRIVES", nullptr);
        EXPECT_EQ(DriveTable::FromEnvironment(root / "floppy").Root('C'), fs::path(account->pw_dir));
    }
}

} // namespace
} // namespace porchlit
