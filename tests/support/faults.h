#pragma once

// Real faults for tests: a small disk of our own that fills up or turns
// read-only, and a plain user's rights when the tests run as root.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"

namespace porchlit::test {

namespace fs = std::filesystem;

// Root passes every permission check, so a read-only file means nothing to
// it. As root this scope takes the effective ids of "nobody" and gives the
// files it is told about to that user; as anyone else it changes nothing.
class PlainUser {
public:
    static constexpr uid_t Nobody = 65534;

    PlainUser() : WasRoot(::geteuid() == 0) {}
    ~PlainUser() { Leave(); }
    PlainUser(const PlainUser&) = delete;
    PlainUser& operator=(const PlainUser&) = delete;

    // The file or directory becomes the plain user's own.
    void Own(const fs::path& path) const {
        if (WasRoot)
            if (::lchown(path.c_str(), Nobody, Nobody) != 0) {
                // The test that needs it fails on its own then.
            }
    }
    void Enter() {
        if (WasRoot && !Inside) {
            Inside = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
        }
    }
    void Leave() {
        if (Inside) {
            // Back to root always works for a process that was root.
            if (::seteuid(0) != 0 || ::setegid(0) != 0) {
            }
            Inside = false;
        }
    }

private:
    bool WasRoot;
    bool Inside = false;
};

// A tmpfs of a few pages, mounted on a directory inside a private mount
// namespace that a helper process holds. This process reaches it through
// /proc/<helper>/root. Needs root or unprivileged user namespaces; without
// them Available() is false and the test skips.
class ScratchDisk {
public:
    // inodes: how many files it may hold (0: as tmpfs decides).
    ScratchDisk(const fs::path& mountPoint, std::size_t bytes, std::size_t inodes = 0)
        : MountPoint(fs::absolute(mountPoint)) {
        fs::create_directories(MountPoint);
        // Everything the helper needs is made before fork: after it, a
        // threaded process may only make plain system calls.
        std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (inodes > 0)
            options += ",nr_inodes=" + std::to_string(inodes);
        const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1";
        const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1";
        const bool root = ::geteuid() == 0;
        int toHelper[2], fromHelper[2];
        if (::pipe2(toHelper, O_CLOEXEC) != 0 || ::pipe2(fromHelper, O_CLOEXEC) != 0)
            return;
        Helper = ::fork();
        if (Helper == 0) {
            ::close(toHelper[1]);
            ::close(fromHelper[0]);
            char ok = Setup(root, uidMap, gidMap, options) ? '1' : '0';
            (void)!::write(fromHelper[1], &ok, 1);
            if (ok == '1')
                Serve(toHelper[0], fromHelper[1]);
            ::_exit(0);
        }
        ::close(toHelper[0]);
        ::close(fromHelper[1]);
        ToHelper = toHelper[1];
        FromHelper = fromHelper[0];
        char ok = '0';
        Ready = Helper > 0 && ::read(FromHelper, &ok, 1) == 1 && ok == '1';
    }
    ~ScratchDisk() {
        if (Helper > 0) {
            Ask('q');
            ::close(ToHelper);
            ::close(FromHelper);
            int status = 0;
            ::waitpid(Helper, &status, 0);
        }
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool Available() const { return Ready; }
    // The disk's root as this process sees it.
    fs::path Path() const { return fs::path("/proc") / std::to_string(Helper) / "root" / MountPoint.relative_path(); }
    bool SetReadOnly(bool readOnly) { return Ask(readOnly ? 'r' : 'w'); }

    // Takes every free byte, so that nothing more can be written.
    void Fill() {
        const fs::path filler = Path() / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        char page[4096] = {};
        for (std::size_t chunk = sizeof page; chunk > 0; chunk /= 2)
            while (::write(fd, page, chunk) == static_cast<ssize_t>(chunk)) {
            }
        ::close(fd);
    }
    void Unfill() { fs::remove(Path() / "filler"); }

    // Takes every free inode with empty files, so that no file can be made.
    void FillInodes() {
        for (int i = 0;; ++i) {
            const fs::path file = Path() / ("inode-" + std::to_string(i));
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                return;
            ::close(fd);
            InodeFillers.push_back(file);
        }
    }
    void UnfillInodes() {
        for (const fs::path& file : InodeFillers)
            fs::remove(file);
        InodeFillers.clear();
    }

private:
    static bool WriteAll(const char* path, const std::string& text) {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return ok;
    }

    bool Setup(bool root, const std::string& uidMap, const std::string& gidMap, const std::string& options) {
        if (!root || ::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return false;
            WriteAll("/proc/self/setgroups", "deny");
            if (!WriteAll("/proc/self/uid_map", uidMap) || !WriteAll("/proc/self/gid_map", gidMap))
                return false;
        }
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("porchlit-test", MountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }

    void Serve(int in, int out) {
        char command = 0;
        while (::read(in, &command, 1) == 1 && command != 'q') {
            const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (command == 'r' ? MS_RDONLY : 0);
            char ok = ::mount(nullptr, MountPoint.c_str(), nullptr, flags, nullptr) == 0 ? '1' : '0';
            (void)!::write(out, &ok, 1);
        }
    }

    bool Ask(char command) {
        if (!Ready)
            return false;
        if (::write(ToHelper, &command, 1) != 1)
            return false;
        if (command == 'q')
            return true;
        char ok = '0';
        return ::read(FromHelper, &ok, 1) == 1 && ok == '1';
    }

    fs::path MountPoint;
    std::vector<fs::path> InodeFillers;
    pid_t Helper = -1;
    int ToHelper = -1, FromHelper = -1;
    bool Ready = false;
};

// Starts a window program as a child, offscreen, with HOME at home, under a
// file-size limit and with SIGXFSZ at its default, as a shell would start it
// after `ulimit -f`. True once the running program ignores the signal, so
// that a write past the limit fails with EFBIG and is told like any failed
// write instead of ending the program; false when it never does or ends
// first. The program is killed afterwards.
inline bool IgnoresTheFileSizeSignal(const std::string& program, const fs::path& home) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", home.c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string status = "/proc/" + std::to_string(child) + "/status";
    const unsigned long long bit = 1ull << (SIGXFSZ - 1);
    bool ignores = false;
    // The signal is set at the start of main(); allow a slow machine its start.
    for (int tries = 0; tries < 3000 && !ignores; ++tries) {
        if (::waitpid(child, nullptr, WNOHANG) == child)
            return false; // ended on its own
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("SigIgn:", 0) == 0)
                ignores = (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        if (!ignores)
            ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return ignores;
}

} // namespace porchlit::test
