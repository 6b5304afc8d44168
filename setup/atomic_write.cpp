/*
 * Replaces files and symbolic links by building the new one beside its target and renaming it
 * over, so a reader finds either the old content or the new. ReplaceFile creates the temporary,
 * carries over the old permission bits, writes the bytes and hands descriptor and path to
 * CommitTemporary, which closes the one and renames or removes the other. A caller can also do its
 * own writing between CreateExclusiveTemporary and CommitTemporary. ReadRegularFile is the reading
 * counterpart. No state is kept between calls.
 */
#include "setup/atomic_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

// Sixteen letters from the kernel's random source: a name no one can
// place a file or link at beforehand.
std::string RandomSuffix() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    // The kernel may deliver fewer bytes than asked for, so each round fills on from where the
    // last one stopped.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    std::string suffix;
    // A byte of 200 gives 200 % 36 = 20, the letter k.
    for (unsigned char b : bytes)
        suffix += digits[b % 36];
    return suffix;
}

// A write may take only part: if 4 of 10 bytes go out, the view shrinks to the last 6 and the loop
// goes on. Empty content succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A bare file name has an empty parent path, which could not be opened as a directory.
fs::path Directory(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// ".NAME.<random>.part", the name cut so that the whole still fits.
fs::path TemporaryName(const fs::path& target) {
    const std::string suffix = "." + RandomSuffix() + ".part";
    const std::string name = target.filename().string();
    // With a NAME_MAX of 255 and a suffix of 22 bytes (1 + 16 + 5), 232 bytes of the name remain
    // after the leading dot.
    const std::size_t room = NAME_MAX - 1 - suffix.size();
    return Directory(target) / ("." + name.substr(0, room) + suffix);
}

} // namespace

int CreateExclusiveTemporary(const fs::path& target, mode_t mode, fs::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a name already taken is worth another try; other errors go straight back with their
        // errno.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Takes over the descriptor, which is closed on success and failure alike. The flush must precede
// the rename, or a crash could leave the target's name on a file whose content never reached the
// disk.
bool CommitTemporary(int fd, const fs::path& temporary, const fs::path& target) {
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    struct stat old {};
    // lstat looks at a link itself, so a link at the target is replaced rather than followed.
    if (ok && ::lstat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        ok = false; // a directory, FIFO or device is not ours to replace
        errno = EEXIST;
    }
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    const int dir = ::open(Directory(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // the rename itself; the file is in place either way
        ::close(dir);
    }
    return true;
}

bool ReplaceFile(const fs::path& path, std::string_view content, mode_t mode) {
    std::error_code ec;
    // An error here is dropped because creating the temporary then fails and sets errno.
    fs::create_directories(Directory(path), ec);
    fs::path temporary;
    const int fd = CreateExclusiveTemporary(path, mode, temporary);
    if (fd < 0)
        return false;
    // Zeroed so that a missing target does not count as a regular file below, and the temporary
    // keeps the requested mode.
    struct stat old {};
    bool ok = true;
    if (::lstat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        ok = false; // a directory, FIFO or device is not ours to replace
        errno = EEXIST;
    } else if (S_ISREG(old.st_mode)) {
        // Unlike the mode given to open, fchmod ignores the umask; the mask drops the file type,
        // so 0100755 becomes 0755.
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    if (!ok || !WriteAll(fd, content)) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return CommitTemporary(fd, temporary, path);
}

// symlink() refuses an existing name, so the new link is made under a temporary one and renamed
// into place.
bool ReplaceSymlink(const fs::path& link, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(Directory(link), ec);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temporary = TemporaryName(link);
        if (::symlink(target.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (::rename(temporary.c_str(), link.c_str()) == 0)
            return true;
        ::unlink(temporary.c_str());
        return false;
    }
    return false;
}

bool ReadRegularFile(const fs::path& path, std::string& content) {
    // O_NONBLOCK: a FIFO must not hang the open; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    // The caller's string is untouched until the file has passed the check; after a read error it
    // holds the part read so far.
    content.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace porchlit
