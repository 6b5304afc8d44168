/*
 * Puts files and symbolic links in place, making the parent folders first. An error in making them
 * is not reported by itself; it shows when the write or the link then fails.
 */
#include "setup/installed_files.h"

#include "flyer/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

void MakeFolderOf(const fs::path& path) {
    std::error_code ec;
    if (!path.parent_path().empty())
        fs::create_directories(path.parent_path(), ec);
}

} // namespace

WriteResult WriteInstalledFile(const fs::path& path, std::string_view bytes, mode_t newFileMode) {
    MakeFolderOf(path);
    return ReplaceFileAtomically(path, bytes, newFileMode);
}

bool ReplaceSymlink(const fs::path& link, const fs::path& target) {
    MakeFolderOf(link);
    // A temporary name already taken is tried again with another, up to 100 times; other errors
    // end the attempt at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temporary = TemporaryPathFor(link);
        if (::symlink(target.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (std::rename(temporary.c_str(), link.c_str()) == 0)
            return true;
        // unlink may overwrite errno, so the rename's error is put back for the caller.
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return false;
}

} // namespace porchlit
