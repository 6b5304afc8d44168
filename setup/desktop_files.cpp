#include "setup/desktop_files.h"

#include "setup/atomic_write.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

extern char** environ;

namespace fs = std::filesystem;

namespace porchlit {

namespace {

fs::path FromEnvironment(const char* name, const char* fallback) {
    if (const char* value = std::getenv(name); value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / fallback;
}

} // namespace

fs::path XdgConfigHome() {
    return FromEnvironment("XDG_CONFIG_HOME", ".config");
}
fs::path XdgDataHome() {
    return FromEnvironment("XDG_DATA_HOME", ".local/share");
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
            quoted += "\\\\";
            quoted += c;
            break;
        case '\\':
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

void RunIfPresent(const std::vector<std::string>& argv) {
    if (argv.empty())
        return;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace porchlit
