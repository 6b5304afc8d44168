// What a save does to the thing it is told to replace: only a regular file
// is replaced (with its owner, group and mode), a killed save leaves
// nothing behind, and the next save clears what an older one left.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <utime.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/faults.h"
#include "flyer/atomic_file.h"
#include "flyer/document.h"
#include "flyer/profile.h"
#include "flyer/settings.h"

namespace porchlit::test {
namespace {

struct Node {
    dev_t Device = 0;
    ino_t Inode = 0;
    mode_t Type = 0;
};

Node NodeAt(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, static_cast<mode_t>(st.st_mode & S_IFMT)};
}

bool operator==(const Node& a, const Node& b) {
    return a.Device == b.Device && a.Inode == b.Inode && a.Type == b.Type;
}

// Makes a node of a kind at path; false when this process may not.
using Maker = std::function<bool(const fs::path&)>;

bool MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.string().size() >= sizeof address.sun_path)
        return false;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd); // the socket file stays
    return ok;
}

TEST(SaveTargets, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
    const struct {
        const char* Kind;
        Maker Make;
    } kinds[] = {
        {"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0666) == 0; }},
        {"socket", MakeSocket},
        {"character device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
        {"block device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFBLK | 0660, makedev(7, 0)) == 0; }},
        {"directory", [](const fs::path& p) { return ::mkdir(p.c_str(), 0755) == 0; }},
    };
    const struct {
        const char* What;
        std::function<WriteResult(const fs::path&)> Save;
    } writers[] = {
        {"ReplaceFileAtomically", [](const fs::path& p) { return ReplaceFileAtomically(p, "bytes"); }},
        {"WriteDocument",
         [](const fs::path& p) {
             DocumentState state;
             return WriteDocument(p, BuiltinDefaults(), state);
         }},
        {"WriteSettings", [](const fs::path& p) { return WriteSettings(BuiltinDefaults(), p); }},
        {"WritePrivateProfileString", [](const fs::path& p) { return WritePrivateProfileString("A", "k", "v", p); }},
    };
    TempDir dir;
    for (const auto& kind : kinds) {
        const fs::path node = dir / "node";
        if (!kind.Make(node)) {
            std::printf("cannot make a %s here; not tried\n", kind.Kind);
            continue;
        }
        fs::create_symlink("node", dir / "link");
        fs::create_symlink(dir / "link", dir / "link-to-link");
        const Node before = NodeAt(node);
        const std::size_t entries = EntriesIn(dir.Path);
        for (const char* name : {"node", "link", "link-to-link"})
            for (const auto& writer : writers) {
                SCOPED_TRACE(std::string(kind.Kind) + " as " + name + " by " + writer.What);
                const WriteResult result = writer.Save(dir / name);
                EXPECT_FALSE(result);
                EXPECT_EQ(result.Message(), "not a regular file");
                EXPECT_TRUE(NodeAt(node) == before) << "the node was replaced";
                EXPECT_EQ(EntriesIn(dir.Path), entries) << "something was left beside it";
            }
        fs::remove_all(node);
        fs::remove(dir / "link");
        fs::remove(dir / "link-to-link");
    }
}

// Calls that kill the process at one point of the save, as a crash or a
// power cut would.
class KillingCalls : public FileCalls {
public:
    explicit KillingCalls(std::string at) : At(std::move(at)) {}
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        Die("write");
        return FileCalls::Write(fd, data, size);
    }
    int Rename(const char* from, const char* to) override {
        Die("rename");
        return FileCalls::Rename(from, to);
    }

private:
    void Die(const char* point) const {
        if (At == point)
            ::raise(SIGKILL);
    }
    std::string At;
};

// Saves in a child that is killed at the given point; its process number.
pid_t KilledSave(const fs::path& path, const char* at) {
    const pid_t child = ::fork();
    if (child == 0) {
        KillingCalls calls(at);
        (void)ReplaceFileAtomically(path, "new bytes", calls);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the save was not killed at " << at;
    return child;
}

bool UnnamedFilesWork(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

TEST(SaveTargets, AKilledSaveLeavesNothingAndTheNextSaveClearsWhatAnOlderOneLeft) {
    TempDir dir;
    const fs::path path = dir / "doc.plt";
    WriteFile(path, "old bytes");

    // Killed while writing: the new file had no name yet.
    if (UnnamedFilesWork(dir.Path)) {
        KilledSave(path, "write");
        EXPECT_EQ(EntriesIn(dir.Path), 1u) << "a killed save left a file";
    }
    // Killed just before the rename: the temporary has its name.
    const pid_t dead = KilledSave(path, "rename");
    EXPECT_EQ(ReadFile(path), "old bytes");
    ASSERT_EQ(EntriesIn(dir.Path), 2u);

    // What the next save must leave alone, and one more it must clear.
    const std::string deadPid = std::to_string(dead);
    const char* kept[] = {".other.plt.DEAD-0-1.tmp", ".doc.plt.1-0-1.tmp",        ".doc.plt.DEAD-0-x.tmp",
                          "doc.plt.DEAD-0-1.tmp",    ".doc.plt.DEAD-0-1.tmp.old", ".doc.plt.DEAD-0.tmp",
                          ".doc.plt.DEAD-0-1-2.tmp"};
    std::vector<fs::path> keptPaths;
    for (std::string name : kept) {
        if (const std::size_t at = name.find("DEAD"); at != std::string::npos)
            name.replace(at, 4, deadPid);
        keptPaths.push_back(dir / name);
        WriteFile(keptPaths.back(), "not ours to remove");
    }
    // The installer's older writer named its temporaries ".NAME.<16 of
    // 0-9a-z>.part" and no writer: one no process holds is cleared, one
    // held open stays, and so does what only looks like one.
    const char* partsKept[] = {".doc.plt.0123456789abcde.part", ".doc.plt.0123456789ABCDEF.part",
                               ".other.plt.0123456789abcdef.part", "doc.plt.0123456789abcdef.part"};
    for (const char* name : partsKept) {
        keptPaths.push_back(dir / name);
        WriteFile(keptPaths.back(), "not ours to remove");
    }
    const fs::path part = dir / ".doc.plt.k3j5h2g7f8d9s0a1.part";
    WriteFile(part, "a killed copy");
    const fs::path held = dir / ".doc.plt.0123456789abcdef.part";
    WriteFile(held, "a copy still being written");
    keptPaths.push_back(held);
    const int holder = ::open(held.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);

    // Process 1 always runs, but a temporary two hours old is stale whoever wrote it.
    const fs::path old = dir / ".doc.plt.1-7-7.tmp";
    WriteFile(old, "left long ago");
    const utimbuf twoHoursAgo{std::time(nullptr) - 7200, std::time(nullptr) - 7200};
    ::utime(old.c_str(), &twoHoursAgo);

    ASSERT_TRUE(ReplaceFileAtomically(path, "newest"));
    ::close(holder);
    EXPECT_EQ(ReadFile(path), "newest");
    EXPECT_FALSE(fs::exists(old));
    EXPECT_FALSE(fs::exists(part));
    for (const fs::path& p : keptPaths)
        EXPECT_TRUE(fs::exists(p)) << p.filename() << " was removed";
    EXPECT_EQ(EntriesIn(dir.Path), 1u + keptPaths.size()) << "the killed save's temporary is still there";
}

TEST(SaveTargets, OwnerGroupAndModeStayAndOtherHardLinksKeepTheOldBytes) {
    TempDir dir;
    const fs::path path = dir / "doc.plt";
    WriteFile(path, "old bytes");
    ::chmod(path.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), PlainUser::Nobody, PlainUser::Nobody), 0);
    }
    fs::create_hard_link(path, dir / "other-name.plt");
    struct stat before {};
    ::stat(path.c_str(), &before);

    ASSERT_TRUE(ReplaceFileAtomically(path, "new bytes"));
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid); // root saving another user's file keeps it theirs
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(ReadFile(path), "new bytes");
    EXPECT_EQ(ReadFile(dir / "other-name.plt"), "old bytes"); // the rename detaches the hard link
}

// The set-user-ID, set-group-ID and sticky bits stay, for root and for an
// ordinary user alike: the kernel clears the first two when a process
// without CAP_FSETID writes the file or changes its owner, so the mode is
// set last. Every way of writing keeps them: whole bytes, a stream, and a
// batch's files written together.
TEST(SaveTargets, SetIdAndStickyBitsStayForRootAndForAPlainUser) {
    const bool root = ::geteuid() == 0;
    for (const bool plain : {false, true}) {
        if (!plain && !root)
            continue; // root's own run needs root
        for (const mode_t mode : {04644u, 02755u, 01644u}) {
            for (const char* const way : {"whole", "streamed", "batch"}) {
                char octal[8];
                std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode));
                SCOPED_TRACE(std::string(plain ? "plain user, mode " : "root, mode ") + octal + ", " + way);
                TempDir shared;
                const fs::path dir = shared / "mine";
                fs::create_directory(dir);
                const fs::path path = dir / "PORCHLIT.EXE";
                WriteFile(path, "old bytes");
                PlainUser user;
                if (plain) {
                    user.Own(dir);
                    user.Own(path);
                }
                ASSERT_EQ(::chmod(path.c_str(), mode), 0); // after the change of owner, which clears them
                if (plain)
                    user.Enter();
                bool saved = false;
                if (std::string_view(way) == "streamed") {
                    FileReplacement replacement;
                    saved = replacement.Begin(path) && ::write(replacement.Fd(), "new bytes", 9) == 9 &&
                            replacement.Commit();
                } else if (std::string_view(way) == "batch") {
                    std::vector<BatchFile> files = {{path, "new bytes", WriteResult::Success()}};
                    ReplaceFilesAtomically(files);
                    saved = static_cast<bool>(files[0].Result);
                } else {
                    saved = static_cast<bool>(ReplaceFileAtomically(path, "new bytes"));
                }
                user.Leave();
                ASSERT_TRUE(saved);
                struct stat st {};
                ASSERT_EQ(::stat(path.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, mode);
                EXPECT_EQ(ReadFile(path), "new bytes");
            }
        }
    }
}

} // namespace
} // namespace porchlit::test
