#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "flyer/write_result.h"

namespace porchlit {

// The files an install puts in place go through the core's atomic writer
// (whole or not at all, a symbolic link kept and its target written); the
// folders on the way are made first. A new file takes newFileMode less the
// umask.
WriteResult WriteInstalledFile(const std::filesystem::path& path, std::string_view bytes, mode_t newFileMode = 0644);

// Points a symbolic link at target, replacing whatever link was there: a
// new link under an unguessable name beside it, renamed over the old one.
bool ReplaceSymlink(const std::filesystem::path& link, const std::filesystem::path& target);

} // namespace porchlit
