#pragma once

#include <filesystem>
#include <string_view>

namespace porchlit {

// Replaces the file at path with bytes, all or nothing: a temporary file
// beside the target is written, flushed to disk and renamed over the target.
// A symbolic link is followed, so the link stays and its target is replaced.
// An existing file keeps its permission bits; one the user may not write is
// not replaced. On any failure the temporary is
// removed, the old file is untouched and false is returned.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace porchlit
