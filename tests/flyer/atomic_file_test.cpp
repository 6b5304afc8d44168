// The atomic writer's system calls, watched and failed through its seam.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "flyer/atomic_file.h"
#include "support/files.h"

namespace porchlit {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Records each call as "write N", "sync file N", "sync dir N", "rename",
// "link N" (N: the descriptor) and fails the one named in FailOn. The file
// system may refuse files without a name (TmpfileError), and every file the
// writer creates under a name is noted with its flags.
class WatchedCalls : public FileCalls {
public:
    std::vector<std::string> Log;
    std::string FailOn; // "write", "sync" or "rename"
    int Error = EIO;
    int TmpfileError = 0;
    std::vector<std::pair<std::string, int>> Named; // path, flags

    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_TMPFILE) == O_TMPFILE && TmpfileError != 0) {
            errno = TmpfileError;
            return -1;
        }
        if (flags & O_CREAT)
            Named.emplace_back(path, flags);
        return FileCalls::Open(path, flags, mode);
    }

    ssize_t Write(int fd, const void* data, std::size_t size) override {
        Log.push_back("write " + std::to_string(fd));
        if (FailOn == "write") {
            errno = Error;
            return -1;
        }
        // Half at a time, so the writer must go on after a short write.
        return FileCalls::Write(fd, data, size > 1 ? size / 2 : size);
    }
    int Sync(int fd) override {
        struct stat st {};
        ::fstat(fd, &st);
        Log.push_back((S_ISDIR(st.st_mode) ? "sync dir " : "sync file ") + std::to_string(fd));
        if (FailOn == "sync") {
            errno = Error;
            return -1;
        }
        return FileCalls::Sync(fd);
    }
    int Rename(const char* from, const char* to) override {
        Log.push_back("rename");
        if (FailOn == "rename") {
            errno = Error;
            return -1;
        }
        return FileCalls::Rename(from, to);
    }
    int Link(int fd, const char* target) override {
        Log.push_back("link " + std::to_string(fd));
        if (!TakeNameFirst.empty() && target == TakeNameFirst)
            WriteFile(target, "taken meanwhile");
        return FileCalls::Link(fd, target);
    }
    std::string TakeNameFirst; // a file takes this name just before the link
};

TEST(AtomicFile, TheBytesReachTheDiskBeforeTheNameDoes) {
    TempDir dir;
    const auto path = dir / "doc.plt";
    WatchedCalls calls;
    const std::string bytes(1000, 'x');
    ASSERT_TRUE(ReplaceFileAtomically(path, bytes, calls));
    EXPECT_EQ(ReadFile(path), bytes);

    // Every write went to one file; that file was synced after the last
    // write and before the rename; the folder was synced after the rename.
    ASSERT_GE(calls.Log.size(), 4u);
    const std::string fd = calls.Log[0].substr(6);
    std::size_t i = 0;
    while (i < calls.Log.size() && calls.Log[i].starts_with("write "))
        EXPECT_EQ(calls.Log[i++], "write " + fd);
    EXPECT_GE(i, 2u) << "the short write was not continued";
    const std::vector<std::string> rest(calls.Log.begin() + static_cast<long>(i), calls.Log.end());
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0], "sync file " + fd);
    EXPECT_EQ(rest[1], "rename");
    EXPECT_TRUE(rest[2].starts_with("sync dir ")) << rest[2];
}

TEST(AtomicFile, AFailedCallKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* FailOn;
        int Error;
    };
    // Both ways: a file without a name, and a named temporary where the
    // file system makes none without.
    for (const int tmpfileError : {0, EOPNOTSUPP}) {
        for (const Case& c : {Case{"write", ENOSPC}, Case{"sync", EIO}, Case{"rename", EXDEV}}) {
            SCOPED_TRACE(testing::Message() << c.FailOn << (tmpfileError ? ", named temporary" : ""));
            TempDir dir;
            const auto path = dir / "doc.plt";
            WriteFile(path, "old bytes");
            WatchedCalls calls;
            calls.TmpfileError = tmpfileError;
            calls.FailOn = c.FailOn;
            calls.Error = c.Error;
            const WriteResult result = ReplaceFileAtomically(path, "new bytes", calls);
            EXPECT_FALSE(result);
            EXPECT_EQ(result.Errno, c.Error);
            EXPECT_EQ(result.Message(), std::strerror(c.Error));
            EXPECT_EQ(ReadFile(path), "old bytes");
            EXPECT_EQ(test::EntriesIn(dir.Path), 1u) << "a temporary was left";
        }
    }
}

// Where the file system makes no file without a name, the save goes
// through a named temporary: created exclusively and never through a link,
// under a name with a part no one can guess, and gone once it is in place.
TEST(AtomicFile, WithoutUnnamedFilesANamedExclusiveTemporaryIsUsed) {
    for (const int refusal : {EOPNOTSUPP, EISDIR, EINVAL}) {
        SCOPED_TRACE(std::strerror(refusal));
        TempDir dir;
        const auto path = dir / "doc.plt";
        WriteFile(path, "old bytes");
        WatchedCalls calls;
        calls.TmpfileError = refusal;
        ASSERT_TRUE(ReplaceFileAtomically(path, "new bytes", calls));
        ASSERT_TRUE(ReplaceFileAtomically(path, "newer bytes", calls));
        EXPECT_EQ(ReadFile(path), "newer bytes");
        EXPECT_EQ(test::EntriesIn(dir.Path), 1u) << "a temporary was left";
        ASSERT_EQ(calls.Named.size(), 2u);
        for (const auto& [name, flags] : calls.Named) {
            EXPECT_EQ(flags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW) << name;
            const std::string file = std::filesystem::path(name).filename().string();
            EXPECT_TRUE(file.starts_with(".doc.plt." + std::to_string(::getpid()) + "-") && file.ends_with(".tmp"))
                << file;
            // PID-COUNT-RANDOM: the random part is 64 bits, up to 20 digits.
            EXPECT_GE(file.size() - file.rfind('-') - 1 - 4, 10u) << file;
        }
        EXPECT_NE(calls.Named[0].first.substr(calls.Named[0].first.rfind('-')),
                  calls.Named[1].first.substr(calls.Named[1].first.rfind('-')));
    }
}

// Bytes that come in pieces: the target is untouched until the commit, and
// a replacement dropped unfinished leaves nothing. A new file takes the mode
// asked for, less the umask.
TEST(AtomicFile, AStreamedReplacementIsAllOrNothing) {
    TempDir dir;
    const auto path = dir / "PORCHLIT.EXE";
    WriteFile(path, "old bytes");
    {
        FileReplacement dropped;
        ASSERT_TRUE(dropped.Begin(path));
        ASSERT_EQ(::write(dropped.Fd(), "half", 4), 4);
    }
    EXPECT_EQ(ReadFile(path), "old bytes");
    EXPECT_EQ(test::EntriesIn(dir.Path), 1u) << "a temporary was left";

    FileReplacement kept;
    ASSERT_TRUE(kept.Begin(path));
    ASSERT_EQ(::write(kept.Fd(), "new ", 4), 4);
    EXPECT_EQ(ReadFile(path), "old bytes");
    ASSERT_TRUE(kept.Write("bytes"));
    ASSERT_TRUE(kept.Commit());
    EXPECT_EQ(ReadFile(path), "new bytes");
    EXPECT_EQ(test::EntriesIn(dir.Path), 1u) << "a temporary was left";

    const mode_t mask = ::umask(022);
    FileReplacement fresh;
    const bool begun = static_cast<bool>(fresh.Begin(dir / "new.exe", 0777));
    const bool committed = begun && static_cast<bool>(fresh.Commit());
    ASSERT_TRUE(ReplaceFileAtomically(dir / "new.txt", "x", 0640));
    ::umask(mask);
    ASSERT_TRUE(committed);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.exe").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u & ~022u);
    ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u & ~022u);
}

TEST(AtomicFile, ReasonsOfOurs) {
    const WriteResult result = ReplaceFileAtomically("", "x");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Errno, 0);
    EXPECT_EQ(result.Message(), NoFileNameReason);
}

// A lot of files replaced together: each ends as it would alone, a refusal
// or failure of one leaves the others written, and no temporary is left.
TEST(AtomicFile, ALotOfFilesEachEndsAsItWouldAlone) {
    TempDir dir;
    WriteFile(dir / "old.pdf", "old bytes");
    ASSERT_EQ(::chmod((dir / "old.pdf").c_str(), 0640), 0);
    std::filesystem::create_directory(dir / "folder.pdf");
    const std::string large(100000, 'z');
    std::vector<BatchFile> files = {
        {dir / "new.pdf", "new", WriteResult::Success()},
        {dir / "old.pdf", "replaced", WriteResult::Success()},
        {dir / "folder.pdf", "x", WriteResult::Success()},        // not a regular file
        {dir / "missing" / "a.pdf", "x", WriteResult::Success()}, // no such folder
        {dir / "last.pdf", large, WriteResult::Success()},
    };
    ReplaceFilesAtomically(files);
    EXPECT_TRUE(files[0].Result);
    EXPECT_EQ(ReadFile(dir / "new.pdf"), "new");
    EXPECT_TRUE(files[1].Result);
    EXPECT_EQ(ReadFile(dir / "old.pdf"), "replaced");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "old.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's mode is kept";
    EXPECT_FALSE(files[2].Result);
    EXPECT_EQ(files[2].Result.Message(), NotRegularFileReason);
    EXPECT_FALSE(files[3].Result);
    EXPECT_EQ(files[3].Result.Errno, ENOENT);
    EXPECT_TRUE(files[4].Result);
    EXPECT_TRUE(ReadFile(dir / "last.pdf") == large);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.pdf", "last.pdf", "new.pdf", "old.pdf"}));
}

// In a lot, a file whose name no file has is linked straight under it once
// synced: no temporary name, no rename. An old file is still renamed over,
// and so is a file that takes the name between the look and the link.
TEST(AtomicFile, ALotLinksNewFilesUnderTheirOwnNames) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "the name taken meanwhile" : "names free");
        TempDir dir;
        WriteFile(dir / "old.pdf", "old bytes");
        WatchedCalls calls;
        if (taken)
            calls.TakeNameFirst = (dir / "b.pdf").string();
        std::vector<BatchFile> files = {
            {dir / "a.pdf", "a bytes", WriteResult::Success()},
            {dir / "old.pdf", "new bytes", WriteResult::Success()},
            {dir / "b.pdf", "b bytes", WriteResult::Success()},
        };
        ReplaceFilesAtomically(files, calls);
        for (const BatchFile& file : files)
            EXPECT_TRUE(file.Result) << file.Path << ": " << file.Result.Message();
        EXPECT_EQ(ReadFile(dir / "a.pdf"), "a bytes");
        EXPECT_EQ(ReadFile(dir / "old.pdf"), "new bytes");
        EXPECT_EQ(ReadFile(dir / "b.pdf"), "b bytes");
        EXPECT_EQ(test::EntriesIn(dir.Path), 3u) << "a temporary was left";

        // What follows the writes, without the descriptors: each file
        // synced, then named.
        std::vector<std::string> steps;
        for (std::string call : calls.Log) {
            if (call.starts_with("write "))
                continue;
            call.erase(call.find_last_not_of("0123456789 ") + 1);
            steps.push_back(call);
        }
        const std::vector<std::string> expected =
            taken
                ? std::vector<std::string>{"sync file", "link", "sync file", "rename",
                                           "sync file", "link", "rename",    "sync dir"}
                : std::vector<std::string>{"sync file", "link", "sync file", "rename", "sync file", "link", "sync dir"};
        EXPECT_EQ(steps, expected);
    }
}

// A read that brings part of what was asked is followed by the next, until
// the buffer is full or the file ends. A packet socket hands out one packet
// a read, so the reads come short without any timing.
TEST(AtomicFile, ReadFullGoesOnAfterAShortRead) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    for (const char* packet : {"abc", "de", "fgh"})
        ASSERT_TRUE(WriteAll(ends[1], packet));
    ::shutdown(ends[1], SHUT_WR);
    char buffer[16] = {};
    std::size_t got = 0;
    EXPECT_TRUE(ReadFull(ends[0], buffer, 5, got)); // two reads: "abc" and "de"
    EXPECT_EQ(std::string(buffer, got), "abcde");
    EXPECT_TRUE(ReadFull(ends[0], buffer, sizeof buffer, got)); // "fgh", then the end
    EXPECT_EQ(std::string(buffer, got), "fgh");
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace
} // namespace porchlit
