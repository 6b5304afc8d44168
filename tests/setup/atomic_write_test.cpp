// The installer's own writer, seen from the system calls it makes: this
// program defines open, write, fsync and rename itself (passing each on to
// the C library), so the order of the calls can be checked, as a crash or a
// lost power supply would see it.
#include "setup/atomic_write.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Call {
    std::string What; // open, write, fsync, rename
    int Fd = -1;
    std::string Path, To;
    int Flags = 0;
};

bool Recording = false;
std::vector<Call> Calls;

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int Opened(const char* what, int fd, const char* path, int flags) {
    if (Recording && fd >= 0)
        Calls.push_back({what, fd, path, {}, flags});
    return fd;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return Opened("open", real(path, flags, mode), path, flags);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return Opened("open", real(path, flags, mode), path, flags);
}

ssize_t write(int fd, const void* data, size_t size) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t n = real(fd, data, size);
    if (Recording && n > 0)
        Calls.push_back({"write", fd, {}, {}, 0});
    return n;
}

int fsync(int fd) {
    static auto real = Next<int (*)(int)>("fsync");
    if (Recording)
        Calls.push_back({"fsync", fd, {}, {}, 0});
    return real(fd);
}

int rename(const char* from, const char* to) noexcept {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    if (Recording)
        Calls.push_back({"rename", -1, from, to, 0});
    return real(from, to);
}

} // extern "C"

namespace porchlit {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::vector<Call> Record(const fs::path& target, const std::string& content) {
    Calls.clear();
    Recording = true;
    const bool ok = ReplaceFile(target, content);
    Recording = false;
    EXPECT_TRUE(ok);
    return Calls;
}

std::ptrdiff_t IndexOf(const std::vector<Call>& calls, auto match, std::ptrdiff_t from = 0) {
    for (std::ptrdiff_t i = from; i < static_cast<std::ptrdiff_t>(calls.size()); ++i)
        if (match(calls[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

// The new bytes are on disk before the name points at them, and the rename
// before the writer says done; nobody can have put a file or a link where
// the temporary is made.
TEST(SetupWriter, TheTemporaryIsExclusiveAndOnDiskBeforeItIsNamed) {
    TempDir dir;
    const fs::path target = dir / "classes.reg";
    WriteFile(target, "old");
    const std::vector<Call> calls = Record(target, std::string(100000, 'x'));
    EXPECT_EQ(ReadFile(target), std::string(100000, 'x'));

    const auto create = IndexOf(calls, [](const Call& c) { return c.What == "open" && (c.Flags & O_CREAT); });
    ASSERT_GE(create, 0);
    const Call& temp = calls[static_cast<std::size_t>(create)];
    EXPECT_EQ(temp.Flags & (O_EXCL | O_NOFOLLOW), O_EXCL | O_NOFOLLOW);
    EXPECT_EQ(fs::path(temp.Path).parent_path(), dir.Path);
    EXPECT_TRUE(fs::path(temp.Path).filename().string().starts_with(".classes.reg.")) << temp.Path;

    std::ptrdiff_t lastWrite = -1;
    for (std::ptrdiff_t i = create;
         (i = IndexOf(
              calls, [&](const Call& c) { return c.What == "write" && c.Fd == temp.Fd; }, i)) >= 0;
         ++i)
        lastWrite = i;
    ASSERT_GT(lastWrite, create);
    const auto synced = IndexOf(
        calls, [&](const Call& c) { return c.What == "fsync" && c.Fd == temp.Fd; }, lastWrite);
    const auto renamed = IndexOf(
        calls, [&](const Call& c) { return c.What == "rename" && c.Path == temp.Path && c.To == target.string(); });
    EXPECT_GT(synced, lastWrite) << "the bytes were not flushed after the last write";
    EXPECT_GT(renamed, synced) << "renamed before the bytes were on disk";
    const auto folder = IndexOf(
        calls,
        [&](const Call& c) { return c.What == "open" && (c.Flags & O_DIRECTORY) && fs::path(c.Path) == dir.Path; },
        renamed);
    ASSERT_GT(folder, renamed) << "the folder is not opened after the rename";
    EXPECT_GT(
        IndexOf(
            calls, [&](const Call& c) { return c.What == "fsync" && c.Fd == calls[std::size_t(folder)].Fd; }, folder),
        folder)
        << "the rename itself is not flushed";

    // A second write takes another name: none can be planted beforehand.
    const std::vector<Call> again = Record(target, "y");
    const auto second = IndexOf(again, [](const Call& c) { return c.What == "open" && (c.Flags & O_CREAT); });
    ASSERT_GE(second, 0);
    EXPECT_NE(again[static_cast<std::size_t>(second)].Path, temp.Path);
}

// What is not a regular file stays what it is, and nothing is left beside it.
TEST(SetupWriter, OnlyARegularFileIsReplaced) {
    const struct {
        const char* Kind;
        bool (*Make)(const fs::path&);
        bool (*Is)(const fs::path&);
    } kinds[] = {
        {"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"directory", [](const fs::path& p) { return fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Kind);
        TempDir dir;
        const fs::path target = dir / "vorlane.menu";
        ASSERT_TRUE(kind.Make(target));
        EXPECT_FALSE(ReplaceFile(target, "new"));
        EXPECT_TRUE(kind.Is(target));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1) << "left behind";
    }
}

// A file that exists keeps its permission bits; a new one takes those asked
// for, less the umask.
TEST(SetupWriter, AnExistingFileKeepsItsMode) {
    TempDir dir;
    const fs::path old = dir / "PORCHLIT.INI", fresh = dir / "porchlit.desktop";
    WriteFile(old, "[Owner]\r\n");
    fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ReplaceFile(old, "[Owner]\r\nName=Pat\r\n", 0644));
    EXPECT_EQ(fs::status(old).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(old), "[Owner]\r\nName=Pat\r\n");

    const mode_t mask = ::umask(022);
    ASSERT_TRUE(ReplaceFile(fresh, "x", 0750));
    ::umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(fresh).permissions()), 0750u & ~022u);
}

} // namespace
} // namespace porchlit
