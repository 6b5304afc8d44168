#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace porchlit {

// The expansion copy the installer uses: SZDD files are expanded, any other
// file is copied as it is. A destination is written to a temporary file
// beside it and only takes its name once the whole, checked content is on
// disk, so a failed copy never leaves a half file that looks good.

enum LzError : int {
    LZERROR_BADINHANDLE = -1,
    LZERROR_BADOUTHANDLE = -2,
    LZERROR_READ = -3, // unreadable or damaged source
    LZERROR_WRITE = -4,
    LZERROR_GLOBALLOC = -5,
    LZERROR_BADVALUE = -7,
};

enum LzOpenStyle : unsigned {
    OF_READ = 0x0000,
    OF_CREATE = 0x1000, // an existing file is replaced
};

int LZStart();
// The system's reason (an errno) why the last destination since LZStart
// could not be created or written, or 0 when none failed.
int LZWriteError();
// A handle (>= 0) or a negative LzError.
int LZOpenFile(const std::filesystem::path& path, unsigned style);
// The number of bytes written, or a negative LzError.
long CopyLZFile(int source, int destination);
void LZClose(int handle);
// The length an open source's compressed-file header promises for the
// expanded file, or nothing when the source starts with no whole header.
std::optional<std::uint32_t> ExpandedLength(int source);
void LZDone();

// The whole expansion copy through the calls above; false on any failure.
bool ExpandFile(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace porchlit
