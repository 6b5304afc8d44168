#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace porchlit {

// Files the installer writes appear whole or not at all: the content goes
// into a new file beside the target, under a name nobody can guess or plant
// (created exclusively, links not followed), and is renamed over the target
// only once it is on disk.

// Creates such a temporary for `target` with `mode` (before the umask) and
// returns its descriptor, or -1 with errno set; `temporary` names it.
int CreateExclusiveTemporary(const std::filesystem::path& target, mode_t mode, std::filesystem::path& temporary);

// Flushes the temporary's descriptor, closes it and renames the temporary
// over the target; on any failure the temporary is removed. False then.
bool CommitTemporary(int fd, const std::filesystem::path& temporary, const std::filesystem::path& target);

// The whole cycle for a string of bytes. Missing directories on the way are
// made; an existing regular target keeps its permission bits.
bool ReplaceFile(const std::filesystem::path& path, std::string_view content, mode_t mode = 0644);

// Points a symbolic link at `target`, replacing whatever link was there.
bool ReplaceSymlink(const std::filesystem::path& link, const std::filesystem::path& target);

// A whole regular file; false (errno set) when it cannot be read or is not
// a regular file.
bool ReadRegularFile(const std::filesystem::path& path, std::string& content);

} // namespace porchlit
