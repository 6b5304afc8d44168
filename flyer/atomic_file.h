#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string_view>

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

// Replaces the file at path with bytes, all or nothing: a temporary file
// beside the target is written, flushed to disk and renamed over the target.
// A symbolic link is followed, so the link stays and its target is replaced.
// An existing file keeps its permission bits; one the user may not write is
// not replaced. On any failure the temporary is removed, the old file is
// untouched and the result says why.
WriteResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);
WriteResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileCalls& calls);

} // namespace porchlit
