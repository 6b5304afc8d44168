#include "flyer/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

// The file a path finally names, following symbolic links (also dangling
// ones: the file is then created where the link points).
bool ResolveLinks(fs::path path, fs::path& out) {
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            break;
        fs::path target = fs::read_symlink(path, ec);
        if (ec || hops == 40) // a loop of links
            return false;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    out = path;
    return true;
}

bool WriteAll(FileCalls& calls, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = calls.Write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC; // a write that takes nothing has run out of room
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates a new file with a name no one else uses, beside the target.
// O_EXCL with mode 0666 lets the umask decide the permissions as for any new file.
int CreateTemporary(const fs::path& target, fs::path& temp) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const fs::path dir = target.parent_path();
    const std::string name = target.filename().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                                   std::to_string(rd() & 0xFFFFFF) + ".tmp";
        // A name may be as long as the file system allows; the temporary's
        // must still fit, so a long name is cut.
        const std::size_t room = NAME_MAX - 1 - suffix.size();
        temp = dir / ("." + name.substr(0, room) + suffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

ssize_t FileCalls::Write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileCalls::Sync(int fd) {
    return ::fsync(fd);
}

int FileCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

WriteResult ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
    FileCalls real;
    return ReplaceFileAtomically(path, bytes, real);
}

WriteResult ReplaceFileAtomically(const fs::path& path, std::string_view bytes, FileCalls& calls) {
    if (path.empty() || !path.has_filename())
        return WriteResult::Refused(NoFileNameReason);
    fs::path target;
    if (!ResolveLinks(path, target))
        return WriteResult::Failure(ELOOP);
    // A file the user may not write keeps its bytes, as it would if written
    // in place: renaming over it would get round its write protection.
    if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return WriteResult::Failure(errno);

    fs::path temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0)
        return WriteResult::Failure(errno);

    bool ok = true;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(calls, fd, bytes) && calls.Sync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && calls.Rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return WriteResult::Failure(error);
    }
    // Make the rename itself durable; the file is already in place, so a
    // failure here is no reason to report the save as failed.
    fs::path dir = target.parent_path();
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)calls.Sync(dfd);
        ::close(dfd);
    }
    return WriteResult::Success();
}

} // namespace porchlit
