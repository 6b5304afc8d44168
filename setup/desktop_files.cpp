/*
 * Makes an installed program reachable from the desktop: a plainly named link, an icon in the
 * hicolor theme, and the text of a launcher's Exec value. PlainProgramName turns the program's
 * path into the name that the link and icon paths are built from. MenuMergeDirectories works out
 * from the environment and the menu files present where menu additions belong, without creating
 * anything. RunIfPresent runs a helper command and waits for it.
 */
#include "setup/desktop_files.h"

#include "flyer/ascii.h"
#include "flyer/settings.h"
#include "setup/installed_files.h"
#include "setup/install_record.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

extern char** environ;

namespace fs = std::filesystem;

namespace porchlit {

extern const unsigned char ProgramIcon[];
extern const std::size_t ProgramIcon_SIZE;

fs::path XdgConfigHome() {
    return BaseFolder(std::getenv("XDG_CONFIG_HOME"), HomeFolder(), ".config");
}
fs::path XdgDataHome() {
    return BaseFolder(std::getenv("XDG_DATA_HOME"), HomeFolder(), ".local/share");
}

std::string ExecArgument(const std::string& argument) {
    // Inside double quotes ", `, $ and \ take a backslash; a literal % is %%.
    // The file's own string escapes come on top: every backslash doubles,
    // and control characters are written as escapes.
    std::string quoted = "\"";
    for (char c : argument) {
        switch (c) {
        case '"':
        case '`':
        case '$':
            // A $ gets two backslashes: reading the file's string leaves one, and the quoting rule
            // then uses that one up.
            quoted += "\\\\";
            quoted += c;
            break;
        case '\\':
            // One backslash becomes four, halved to two by the string escapes and to one by the
            // quoting.
            quoted += "\\\\\\\\";
            break;
        case '%':
            quoted += "%%";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

// A path containing % is not used as the command word but passed to sh, whose script runs it as $0
// with the expanded field codes as "$@". The exec makes the program take the shell's place.
std::string ExecValue(const std::string& program, const std::string& fieldCodes) {
    std::string value = program.find('%') == std::string::npos
                            ? ExecArgument(program)
                            : "sh -c " + ExecArgument("exec \"$0\" \"$@\"") + " " + ExecArgument(program);
    if (!fieldCodes.empty())
        value += " " + fieldCodes;
    return value;
}

// "Porch Light.exe" becomes "porch-light". Different programs can share a result: "My App" and
// "my-app" get the same link and icon.
std::string PlainProgramName(const fs::path& program) {
    std::string name;
    for (char c : program.stem().string())
        name += std::isalnum(static_cast<unsigned char>(c)) ? AsciiLower(c) : '-';
    return name.empty() ? std::string("program") : name;
}

fs::path ProgramLinkPath(const std::string& plainName) {
    return XdgDataHome() / "porchlit" / "bin" / plainName;
}

std::optional<fs::path> LinkProgram(const fs::path& program) {
    // Noted before it is made, so an interruption leaves a note without a link, not a link without
    // a note. A failed note does not stop the link.
    const fs::path link = ProgramLinkPath(PlainProgramName(program));
    (void)NoteInstalled(Installed::Link, link);
    if (!ReplaceSymlink(link, program))
        return std::nullopt;
    return link;
}

bool InstallProgramIcon(const std::string& plainName) {
    const fs::path icon = ProgramIconPath(plainName);
    (void)NoteInstalled(Installed::File, icon);
    return WriteInstalledFile(icon, ProgramIconBytes()).Ok;
}

fs::path ProgramIconPath(const std::string& plainName) {
    return XdgDataHome() / "icons" / "hicolor" / "128x128" / "apps" / (plainName + ".png");
}

std::string_view ProgramIconBytes() {
    // The explicit size matters, since PNG data contains zero bytes.
    return {reinterpret_cast<const char*>(ProgramIcon), ProgramIcon_SIZE};
}

std::vector<fs::path> MenuMergeDirectories() {
    const fs::path menus = XdgConfigHome() / "menus";
    std::vector<fs::path> dirs = {menus / "applications-merged"};
    auto add = [&](const std::string& prefix) {
        const fs::path dir = menus / (prefix + "applications-merged");
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(dir);
    };
    // A slash in the prefix would turn the folder name into a path leading elsewhere.
    if (const char* prefix = std::getenv("XDG_MENU_PREFIX"); prefix && std::strchr(prefix, '/') == nullptr)
        add(prefix);
    std::vector<fs::path> configDirs = {menus};
    const char* list = std::getenv("XDG_CONFIG_DIRS");
    // Unset and empty both mean the standard /etc/xdg.
    std::string_view rest = list && *list ? list : "/etc/xdg";
    while (!rest.empty()) {
        // "/a::/b" yields "/a", an empty piece that is skipped, then "/b"; relative entries are
        // skipped too.
        const std::string_view dir = rest.substr(0, rest.find(':'));
        if (!dir.empty() && dir.front() == '/')
            configDirs.push_back(fs::path(std::string(dir)) / "menus");
        rest = dir.size() < rest.size() ? rest.substr(dir.size() + 1) : std::string_view();
    }
    // A gnome-applications.menu in one of the folders adds gnome-applications-merged under the
    // user's own menus folder; add() drops repeats.
    for (const char* prefix :
         {"gnome-", "kde-", "kde4-", "kf5-", "kf6-", "lxde-", "lxqt-", "mate-", "xfce-", "cinnamon-", "budgie-"}) {
        std::error_code ec;
        for (const auto& dir : configDirs)
            if (fs::exists(dir / (std::string(prefix) + "applications.menu"), ec))
                add(prefix);
    }
    return dirs;
}

void RunIfPresent(const std::vector<std::string>& argv) {
    if (argv.empty())
        return;
    std::vector<char*> args;
    // These pointers reach into argv's strings, which must stay unchanged until the spawn returns.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error is the return value, not errno. A command that cannot be started is passed over
    // silently.
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return;
    int status = 0;
    // Waiting reaps the child and lets the helper finish before the caller goes on; its exit
    // status is ignored.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace porchlit
