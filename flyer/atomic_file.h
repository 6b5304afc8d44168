#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "flyer/write_result.h"

namespace porchlit {

// The system calls that put a replacement's bytes on disk, so that a test
// can watch them or make one fail. The base class makes the real calls.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, std::size_t size);
    virtual int Sync(int fd);
    virtual int Rename(const char* from, const char* to);
    // Gives the open file fd (made without a name) the name target, where
    // no file has it; never replaces what is there (EEXIST).
    virtual int Link(int fd, const char* target);
};

// Replaces the file at path with bytes, all or nothing: a new file beside
// the target is written, flushed to disk and renamed over the target. It is
// written without a name where the file system allows (O_TMPFILE) and named
// just before the rename, so a killed save leaves nothing behind. Where the
// file system refuses that, it is a named temporary,
// ".NAME.PID-COUNT-RANDOM.tmp", created exclusively and never through a
// link, its RANDOM from the kernel's random source, so no one can place a
// file or a link under its name beforehand. A named temporary that a killed
// save did leave is removed by the next save of the same file once its
// writer is gone or it is an hour old (a process reads a folder for such
// names at most once a minute); so is one of the installer's older
// ".NAME.<16 letters>.part" once no process has it open or it is an hour
// old.
// A symbolic link is followed, so the link stays and its target is replaced.
// Only a regular file is replaced: anything else (FIFO, socket, device,
// directory) is refused as "not a regular file" and never opened. An
// existing file keeps its permission bits, and its owner and group where the
// process may set them; one the user may not write is not replaced. A new
// file takes newFileMode less the umask. Other hard links to the old file
// keep the old bytes. On any failure the old file is untouched, no temporary
// is left and the result says why.
WriteResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t newFileMode = 0666);
WriteResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileCalls& calls,
                                  mode_t newFileMode = 0666);

// Whether ReplaceFileAtomically would take on path at all: nothing there
// yet, or a regular file the user may write (through links). For a caller
// that reads the old file first.
WriteResult ReplaceableTarget(const std::filesystem::path& path);

// The same replacement for bytes that come in pieces (an expansion written
// as it is read, a combined PDF as its pages are finished): Begin makes the
// named temporary, the caller writes through Write or into Fd(), Commit
// puts it in place. Until then the target is untouched; a
// replacement dropped without Commit removes its temporary.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    [[nodiscard]] WriteResult Begin(const std::filesystem::path& path, mode_t newFileMode = 0666);
    int Fd() const { return Descriptor; }
    // Appends bytes; false once a write has failed, and Commit then says why.
    bool Write(std::string_view bytes);
    [[nodiscard]] WriteResult Commit();
    void Abandon();

private:
    std::filesystem::path Target, Temporary;
    int Descriptor = -1;
    int WriteError = 0; // the first failed Write's errno
    bool Existed = false;
    struct stat Old {};
};

// A fresh name beside target of the same unguessable form, for a caller
// that puts something other than a file there (a symbolic link).
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// A write past the file-size limit (ulimit -f) ends the process with
// SIGXFSZ unless the signal is ignored; ignored, the write fails with EFBIG
// and is told like any other failed write. Each program calls this first.
void FailWritesPastTheSizeLimit();

// Writes all of bytes to fd, going on after a short write or EINTR. False,
// errno set, when it cannot (ENOSPC for a write that takes nothing: the
// device has run out of room).
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// Reads into buffer until it is full or the file ends, going on after a
// short read or EINTR; got says how many bytes came. False, errno set, on a
// read error (got then says how many came before it).
[[nodiscard]] bool ReadFull(int fd, void* buffer, std::size_t size, std::size_t& got);

// A whole regular file; false (errno set: EISDIR for a directory, EINVAL
// for any other kind) when it cannot be read or is not a regular file. A
// FIFO is never waited on.
bool ReadRegularFile(const std::filesystem::path& path, std::string& content);

// Several files replaced as ReplaceFileAtomically replaces one, their
// bytes put on disk together: every file is written, the disk is asked to
// take them all, and only then is each synced and renamed over its
// target. A file system then commits its journal about once for the lot
// instead of once a file. A file whose name no file had is linked straight
// under it once synced, without a temporary name and a rename. Each
// entry's Result says how it ended.
struct BatchFile {
    std::filesystem::path Path;
    std::string_view Bytes;
    WriteResult Result;
};
void ReplaceFilesAtomically(std::vector<BatchFile>& files);
void ReplaceFilesAtomically(std::vector<BatchFile>& files, FileCalls& calls);

} // namespace porchlit
