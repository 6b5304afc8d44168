// The document type in the registration store and on the desktop, and the
// program group the PROGMAN service makes.
#include "setup/desktop_files.h"
#include "setup/drive_table.h"
#include "setup/progman_service.h"
#include "setup/registration.h"
#include "support/files.h"
#include "support/scoped_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Reads an Exec value the way the Desktop Entry rules say a launcher must:
// the file's string escapes first, then quoting, then %% as a literal %.
std::vector<std::string> ParseExec(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            text += value[i];
        }
    }
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size() && std::strchr("\"`$\\", text[i + 1]))
                    ++i;
                arg += text[i];
            }
            EXPECT_LT(i, text.size()) << "unterminated quote in " << value;
            ++i;
        } else {
            for (; i < text.size() && text[i] != ' '; ++i) {
                EXPECT_EQ(std::strchr("\"'\\><~|&;$*?#()`\t\n", text[i]), nullptr)
                    << "reserved character outside quotes in " << value;
                arg += text[i];
            }
        }
        std::string literal;
        for (std::size_t j = 0; j < arg.size(); ++j) {
            literal += arg[j];
            if (arg[j] == '%' && j + 1 < arg.size() && arg[j + 1] == '%')
                ++j;
        }
        args.push_back(literal);
    }
    return args;
}

std::string Key(const std::string& text, const std::string& key) {
    const auto at = text.find("\n" + key + "=");
    if (at == std::string::npos)
        return "";
    const auto start = at + key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

bool Validates(const fs::path& file) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        return true;
    const int status = std::system(("desktop-file-validate '" + file.string() + "' >/dev/null 2>&1").c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The desktop's folders follow the rule of the program's own settings
// folder: an absolute value wins, an empty or relative one is ignored, and
// without HOME the account's home is used, never a folder relative to
// wherever the installer was started.
TEST(DesktopFolders, FollowTheRuleOfTheProgramsSettingsFolder) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
    const fs::path accountHome = account->pw_dir;
    const struct {
        const char* Home;
        const char* Value;
        fs::path Data, Config;
    } cases[] = {
        {"/h", "/x", "/x", "/x"},
        {"/h", "x", "/h/.local/share", "/h/.config"},
        {"/h", "", "/h/.local/share", "/h/.config"},
        {nullptr, nullptr, accountHome / ".local/share", accountHome / ".config"},
        {"", nullptr, accountHome / ".local/share", accountHome / ".config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Home ? c.Home : "(no HOME)");
        ScopedEnv home{"HOME", c.Home};
        ScopedEnv data{"XDG_DATA_HOME", c.Value};
        ScopedEnv config{"XDG_CONFIG_HOME", c.Value};
        EXPECT_EQ(XdgDataHome(), c.Data);
        EXPECT_EQ(XdgConfigHome(), c.Config);
    }
}

class Registration : public ::testing::Test {
protected:
    TempDir Root;
    ScopedEnv Home{"HOME", (Root / "home").c_str()};
    ScopedEnv Config{"XDG_CONFIG_HOME", (Root / "config").c_str()};
    ScopedEnv Data{"XDG_DATA_HOME", (Root / "data").c_str()};
    DriveTable Drives;
    void SetUp() override { Drives.Map('C', Root / "home"); }
};

TEST_F(Registration, StoreHoldsExactlyTheTwoEntriesAndASecondInstallOverwrites) {
    WriteFile(RegistrationStorePath(), "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.txt]\r\n@=\"txtfile\"\r\n");
    EXPECT_EQ(RegisterFileType("c:\\porchlit", Drives), "");
    EXPECT_EQ(ReadFile(RegistrationStorePath()), "REGEDIT4\r\n"
                                                 "\r\n[HKEY_CLASSES_ROOT\\.txt]\r\n@=\"txtfile\"\r\n"
                                                 "\r\n[HKEY_CLASSES_ROOT\\.PLT]\r\n@=\"Porchlit\"\r\n"
                                                 "\r\n[HKEY_CLASSES_ROOT\\Porchlit]\r\n"
                                                 "\r\n[HKEY_CLASSES_ROOT\\Porchlit\\shell]\r\n"
                                                 "\r\n[HKEY_CLASSES_ROOT\\Porchlit\\shell\\open]\r\n"
                                                 "\r\n[HKEY_CLASSES_ROOT\\Porchlit\\shell\\open\\command]\r\n"
                                                 "@=\"c:\\\\porchlit\\\\porchlit.exe %1\"\r\n");
    (void)RegisterFileType("D:\\Flyers", Drives);
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "porchlit\\SHELL\\open\\command"), "D:\\Flyers\\porchlit.exe %1");
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".plt"), "Porchlit");
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".txt"), "txtfile");
    const std::string store = ReadFile(RegistrationStorePath());
    EXPECT_EQ(store.find("[HKEY_CLASSES_ROOT\\.PLT]"), store.rfind("[HKEY_CLASSES_ROOT\\.PLT]"));
}

TEST_F(Registration, DesktopGetsTheTypeAndALauncherOpeningFilesWithTheProgram) {
    WriteFile(Root / "home/Porchlit/PORCHLIT.EXE", "");
    EXPECT_EQ(RegisterFileType("c:\\porchlit", Drives), "");
    const std::string mime = ReadFile(Root / "data/mime/packages/porchlit.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-porchlit\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.plt\""), std::string::npos);
    EXPECT_EQ(mime.find("case-sensitive=\"true\""), std::string::npos);

    const fs::path launcher = Root / "data/applications/porchlit.desktop";
    const std::string entry = ReadFile(launcher);
    EXPECT_EQ(Key(entry, "MimeType"), "application/x-porchlit;");
    // Exec names the plain link, and the link the installed program.
    const fs::path link = Root / "data/porchlit/bin/porchlit";
    EXPECT_EQ(ParseExec(Key(entry, "Exec")), (std::vector<std::string>{link.string(), "%f"}));
    EXPECT_EQ(fs::read_symlink(link), Root / "home/Porchlit/PORCHLIT.EXE");
    EXPECT_EQ(Key(entry, "Icon"), "porchlit");
    EXPECT_EQ(ReadFile(Root / "data/icons/hicolor/128x128/apps/porchlit.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(Validates(launcher));
}

// However the directory is named, Exec holds the program's link and %f,
// and the link leads to the program: nothing in the name reaches the Exec
// line, where it could end the argument, start another or be refused.
TEST_F(Registration, ExecKeepsAnyDirectoryNameOneArgument) {
    const char* const names[] = {
        "my porch",       "say \"hi\"", "$HOME",     "100%",       "%f",     "`id`",
        "semi;colon&amp", "it's",       "tab\there", "(x)*?#~<>|", "50%off", "new\nline",
    };
    // A backslash cannot be in a DOS name, but the home directory may hold one.
    Drives.Map('C', Root / "back\\slash home");
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        (void)RegisterFileType("c:\\" + name, Drives);
        const fs::path launcher = Root / "data/applications/porchlit.desktop";
        const fs::path link = Root / "data/porchlit/bin/porchlit";
        EXPECT_EQ(ParseExec(Key(ReadFile(launcher), "Exec")), (std::vector<std::string>{link.string(), "%f"}));
        EXPECT_EQ(fs::read_symlink(link), Root / "back\\slash home" / name / "porchlit.exe");
        EXPECT_TRUE(Validates(launcher));
    }
}

// A % in the link's own path (a data folder named "50%") is written as %%
// in both launchers' Exec, so the desktop reads it back as one %; only the
// field code %f stands alone.
TEST_F(Registration, APercentInTheLinksPathIsDoubledInExec) {
    ScopedEnv data("XDG_DATA_HOME", (Root / "data 50%").c_str());
    ASSERT_EQ(RegisterFileType("c:\\porchlit", Drives), "");
    ProgmanService progman(Drives);
    ASSERT_TRUE(progman.Execute("PROGMAN", "[CreateGroup(Vorlane)][AddItem(c:\\porchlit\\porchlit.exe,Porchlit)]"));
    const fs::path link = Root / "data 50%/porchlit/bin/porchlit";
    for (const fs::path& launcher :
         {Root / "data 50%/applications/porchlit.desktop", Root / "data 50%/applications/vorlane-porchlit.desktop"}) {
        SCOPED_TRACE(launcher.filename().string());
        std::string exec = Key(ReadFile(launcher), "Exec");
        EXPECT_NE(exec.find("data 50%%/porchlit/bin/porchlit"), std::string::npos) << exec;
        const std::vector<std::string> args = ParseExec(exec);
        EXPECT_NE(std::find(args.begin(), args.end(), link.string()), args.end()) << exec;
        if (exec.ends_with(" %f"))
            exec.resize(exec.size() - 3);
        for (std::size_t at; (at = exec.find("%%")) != std::string::npos;)
            exec.erase(at, 2);
        EXPECT_EQ(exec.find('%'), std::string::npos) << "a lone % in " << Key(ReadFile(launcher), "Exec");
    }
}

// What a launcher runs: the Exec words with %f made the document, run
// without a shell; what the program was handed comes back, one a line.
std::string RunLauncher(std::vector<std::string> args, const std::string& document) {
    for (auto& a : args)
        if (a == "%f")
            a = document;
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return got;
}

// A desktop looks the first word of Exec up as a program before it turns
// %% back into %: with a % in the user's data folder, that word must hold
// none, and the launchers still start the program with the document.
TEST_F(Registration, ExecFirstWordHoldsNoPercentSign) {
    for (const std::string data : {"pat 50%", "100%%", "%f %u", "50%=half"}) {
        SCOPED_TRACE(data);
        ScopedEnv dataHome("XDG_DATA_HOME", (Root / data).c_str());
        const fs::path program = Root / "home/Porchlit/PORCHLIT.EXE";
        WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\"\n");
        fs::permissions(program, fs::perms::owner_all);
        EXPECT_EQ(RegisterFileType("c:\\porchlit", Drives), "");
        ProgmanService progman(Drives);
        ASSERT_TRUE(progman.Execute("PROGMAN", "[CreateGroup(Vorlane)][AddItem(c:\\porchlit\\porchlit.exe,Porchlit)]"));
        const fs::path link = Root / data / "porchlit/bin/porchlit";
        for (const char* file : {"porchlit.desktop", "vorlane-porchlit.desktop"}) {
            SCOPED_TRACE(file);
            const fs::path launcher = Root / data / "applications" / file;
            const std::string exec = Key(ReadFile(launcher), "Exec");
            EXPECT_EQ(exec.substr(0, exec.find(' ')).find('%'), std::string::npos) << exec;
            const auto args = ParseExec(exec);
            const bool opens = std::string(file) == "porchlit.desktop";
            EXPECT_EQ(args.back(), opens ? "%f" : link.string()) << exec;
            EXPECT_EQ(RunLauncher(args, "/flyers/my 100% house.plt"),
                      link.string() + "\n" + (opens ? "/flyers/my 100% house.plt\n" : ""));
            EXPECT_TRUE(Validates(launcher));
        }
    }
}

TEST_F(Registration, ProgmanMakesTheVorlaneGroupWithOneItem) {
    WriteFile(Root / "home/porchlit/PORCHLIT.EXE", "");
    ProgmanService progman(Drives);
    EXPECT_TRUE(progman.Connect("progman"));
    EXPECT_FALSE(progman.Connect("other"));
    ASSERT_TRUE(progman.Execute("PROGMAN", "[CreateGroup(Vorlane)][AddItem(c:\\porchlit\\porchlit.exe,Porchlit)]"));

    EXPECT_EQ(Key(ReadFile(Root / "data/desktop-directories/vorlane.directory"), "Name"), "Vorlane");
    const std::string menu = ReadFile(Root / "config/menus/applications-merged/vorlane.menu");
    EXPECT_NE(menu.find("<Menu>\n    <Name>Vorlane</Name>\n    <Directory>vorlane.directory</Directory>"),
              std::string::npos);
    EXPECT_NE(menu.find("<Category>X-Vorlane</Category>"), std::string::npos);
    const fs::path item = Root / "data/applications/vorlane-porchlit.desktop";
    const std::string entry = ReadFile(item);
    const fs::path link = Root / "data/porchlit/bin/porchlit";
    EXPECT_EQ(Key(entry, "Name"), "Porchlit");
    EXPECT_EQ(Key(entry, "Categories"), "X-Vorlane;");
    EXPECT_EQ(Key(entry, "Icon"), "porchlit");
    EXPECT_EQ(ParseExec(Key(entry, "Exec")), std::vector<std::string>{link.string()});
    EXPECT_EQ(fs::read_symlink(link), Root / "home/porchlit/PORCHLIT.EXE");
    EXPECT_TRUE(Validates(item));

    // A quoted path stays one argument, commas and brackets and all.
    ASSERT_TRUE(progman.Execute("PROGMAN", "[CreateGroup(Vorlane)][AddItem(\"c:\\a,b)][x\\porchlit.exe\",Porchlit)]"));
    EXPECT_EQ(fs::read_symlink(link), Root / "home/a,b)][x/porchlit.exe");
    EXPECT_EQ(test::EntriesIn(Root / "data/applications"), 1u);

    EXPECT_FALSE(progman.Execute("PROGMAN", "[AddItem(c:\\x.exe)]"));   // no name
    EXPECT_FALSE(progman.Execute("PROGMAN", "[DeleteGroup(Vorlane)]")); // not ours to do
    EXPECT_FALSE(progman.Execute("PROGMAN", "[CreateGroup(Vorlane)"));  // cut short
    EXPECT_TRUE(progman.Execute("PROGMAN", "[ShowGroup(Vorlane,1)]"));
}

// The group goes where the running desktop merges menus from, and where each
// common desktop whose root menu is installed does.
TEST_F(Registration, GroupGoesIntoEveryDesktopsMergedMenus) {
    ScopedEnv prefix("XDG_MENU_PREFIX", "lxde-");
    WriteFile(Root / "etc/menus/xfce-applications.menu", "<Menu/>");
    ScopedEnv configDirs("XDG_CONFIG_DIRS", (Root / "etc").c_str());
    ProgmanService progman(Drives);
    ASSERT_TRUE(progman.Execute("PROGMAN", "[CreateGroup(Vorlane)][AddItem(c:\\porchlit\\porchlit.exe,Porchlit)]"));
    std::set<std::string> merged;
    for (const auto& dir : fs::directory_iterator(Root / "config/menus"))
        if (fs::exists(dir.path() / "vorlane.menu"))
            merged.insert(dir.path().filename().string());
    EXPECT_EQ(merged,
              (std::set<std::string>{"applications-merged", "lxde-applications-merged", "xfce-applications-merged"}));
}

// After an install whose group could not be made, the menu item of an
// earlier install still opens what the document launcher opens.
TEST_F(Registration, MenuItemAndDocumentLauncherNameOneProgram) {
    ProgmanService progman(Drives);
    ASSERT_TRUE(progman.Execute("PROGMAN", "[CreateGroup(Vorlane)][AddItem(c:\\porchlit\\porchlit.exe,Porchlit)]"));
    EXPECT_EQ(RegisterFileType("c:\\say \"hi\"", Drives), "");
    const auto exec = [&](const char* file) {
        const auto args = ParseExec(Key(ReadFile(Root / "data/applications" / file), "Exec"));
        return fs::canonical(args.at(0)); // where the link leads
    };
    fs::create_directories(Root / "home/say \"hi\"");
    WriteFile(Root / "home/say \"hi\"/porchlit.exe", "");
    EXPECT_EQ(exec("vorlane-porchlit.desktop"), Root / "home/say \"hi\"/porchlit.exe");
    EXPECT_EQ(exec("porchlit.desktop"), Root / "home/say \"hi\"/porchlit.exe");
}

// Values the quoted form cannot hold are written in REGEDIT4's hex form and
// read back whole; a store written raw by an older installer still reads.
TEST_F(Registration, StoreEscapesValuesAndReadsOldRawLineBreaks) {
    WriteFile(RegistrationStorePath(), "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.txt]\r\n@=\"txtfile\"\r\n"
                                       "\r\n[HKEY_CLASSES_ROOT\\Porchlit\\shell\\open\\command]\r\n"
                                       "@=\"c:\\\\new\nline\\\\porchlit.exe %1\"\r\n");
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Porchlit\\shell\\open\\command"), "c:\\new\nline\\porchlit.exe %1");
    const std::string folder = "c:\\tab\there\r\nand \"more\" than 80 characters, so that the hex form wraps";
    EXPECT_EQ(RegisterFileType(folder, Drives), "");
    const std::string store = ReadFile(RegistrationStorePath());
    EXPECT_NE(store.find("@=hex(1):63,3a,5c,74,61,62,09,"), std::string::npos) << store; // c : \ t a b TAB
    EXPECT_NE(store.find(",\\\r\n  "), std::string::npos);                               // wrapped
    for (std::size_t at = 0; (at = store.find('\n', at + 1)) != std::string::npos;)
        EXPECT_EQ(store[at - 1], '\r'); // no line break of a value's own
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "Porchlit\\shell\\open\\command"), folder + "\\porchlit.exe %1");
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".txt"), "txtfile");
}

// A store that cannot be read as one is left byte for byte, and the user
// is told; nothing of it is lost to a rewrite.
TEST_F(Registration, UnreadableStoreIsNeverRewritten) {
    const char* const stores[] = {
        "not a registry file\r\n",
        "REGEDIT4\r\n@=\"a value before any key\"\r\n",
        "REGEDIT4\r\n[HKEY_CLASSES_ROOT\\.x]\r\n@=\"never closed\r\n",
        "REGEDIT4\r\n[HKEY_CLASSES_ROOT\\.x]\r\n@=hex(1):zz\r\n",
        "REGEDIT4\r\n[HKEY_CLASSES_ROOT\\.x]\r\nsomething else\r\n",
    };
    for (const std::string store : stores) {
        SCOPED_TRACE(store);
        WriteFile(RegistrationStorePath(), store);
        const std::string problem = RegisterFileType("c:\\porchlit", Drives);
        EXPECT_NE(problem.find("left as it was"), std::string::npos) << problem;
        EXPECT_EQ(ReadFile(RegistrationStorePath()), store);
    }
    fs::remove(RegistrationStorePath());
    fs::create_directory(RegistrationStorePath());
    EXPECT_NE(RegisterFileType("c:\\porchlit", Drives).find("left as it was"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(RegistrationStorePath()));
}

} // namespace
} // namespace porchlit
