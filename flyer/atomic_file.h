#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "flyer/write_result.h"

namespace porchlit {

// The system calls that put a replacement's bytes on disk, so that a test
// can watch them or make one fail. The base class makes the real calls.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual ssize_t Write(int fd, const void* data, std::size_t size);
    virtual int Sync(int fd);
    virtual int Rename(const char* from, const char* to);
};

// Replaces the file at path with bytes, all or nothing: a new file beside
// the target is written, flushed to disk and renamed over the target. It is
// written without a name where the file system allows (O_TMPFILE) and named
// just before the rename, so a killed save leaves nothing behind; a named
// temporary that a killed save did leave is removed by the next save of the
// same file once its writer is gone or it is an hour old (a process reads a
// folder for such names at most once a minute).
// A symbolic link is followed, so the link stays and its target is replaced.
// Only a regular file is replaced: anything else (FIFO, socket, device,
// directory) is refused as "not a regular file" and never opened. An
// existing file keeps its permission bits, and its owner and group where the
// process may set them; one the user may not write is not replaced. Other
// hard links to the old file keep the old bytes. On any failure the old file
// is untouched, no temporary is left and the result says why.
WriteResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Whether ReplaceFileAtomically would take on path at all: nothing there
// yet, or a regular file the user may write (through links). For a caller
// that reads the old file first.
WriteResult ReplaceableTarget(const std::filesystem::path& path);
WriteResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileCalls& calls);

// Several files replaced as ReplaceFileAtomically replaces one, their
// bytes put on disk together: every file is written, the disk is asked to
// take them all, and only then is each synced and renamed over its
// target. A file system then commits its journal about once for the lot
// instead of once a file. Each entry's Result says how it ended.
struct FileReplacement {
    std::filesystem::path Path;
    std::string_view Bytes;
    WriteResult Result;
};
void ReplaceFilesAtomically(std::vector<FileReplacement>& files);

// The same replacement for a file too large to hold in memory, written
// piece by piece as it is made: Begin, Write as often as needed, then
// Commit. The old file stays as it is until Commit has put every byte on
// disk; a replacement destroyed uncommitted, or one whose write failed,
// leaves nothing behind. The bytes go to a named temporary beside the
// target, removed by a later save if this process is killed.
class StreamedReplacement {
public:
    StreamedReplacement() = default;
    ~StreamedReplacement();
    StreamedReplacement(const StreamedReplacement&) = delete;
    StreamedReplacement& operator=(const StreamedReplacement&) = delete;

    [[nodiscard]] WriteResult Begin(const std::filesystem::path& path);
    // False once a write has failed; Commit then says why.
    bool Write(std::string_view bytes);
    [[nodiscard]] WriteResult Commit();

private:
    void Abandon();
    std::filesystem::path Target, Temp;
    int Fd = -1;
    int Error = 0;
};

} // namespace porchlit
