#include "flyer/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace porchlit {
namespace {

namespace fs = std::filesystem;

// A temporary older than this is stale even when a process of its writer's
// number still runs (the number may have been reused).
constexpr std::time_t StaleAge = 60 * 60;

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

// Temporaries are named ".NAME.PID-COUNT-RANDOM.tmp" beside their target. A
// name may be as long as the file system allows; the temporary's must still
// fit, so a long NAME is cut.
std::string TemporaryName(const std::string& name, std::string_view suffix) {
    const std::size_t room = NAME_MAX - 1 - suffix.size();
    return "." + name.substr(0, room) + std::string(suffix);
}

std::string FreshSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd() & 0xFFFFFF) +
           ".tmp";
}

// The writer's process number when entry is a temporary of the file called
// name, else 0.
pid_t TemporaryOf(std::string_view entry, const std::string& name) {
    constexpr std::string_view End = ".tmp";
    if (entry.size() < 2 + End.size() || entry[0] != '.' || !entry.ends_with(End))
        return 0;
    const std::size_t dot = entry.rfind('.', entry.size() - End.size() - 1);
    if (dot == std::string_view::npos || dot == 0)
        return 0;
    const std::string_view suffix = entry.substr(dot);
    const std::string_view numbers = suffix.substr(1, suffix.size() - 1 - End.size()); // PID-COUNT-RANDOM
    int dashes = 0;
    for (char c : numbers) {
        if (c == '-')
            ++dashes;
        else if (c < '0' || c > '9')
            return 0;
    }
    if (dashes != 2 || entry != TemporaryName(name, suffix))
        return 0;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(numbers.data(), numbers.data() + numbers.size(), pid);
    return ec == std::errc{} && end != numbers.data() && pid > 0 ? pid : 0;
}

// The names in a folder that look like temporaries of ours, read at most
// once a minute by a process: a batch of many files into one folder must
// not read the whole folder once for each file.
class TemporaryNames {
public:
    // Calls remove(dirfd, name) for each listed name until it returns true
    // for one to drop from the list.
    template <typename Remove> void Visit(const fs::path& dir, Remove&& remove) {
        std::lock_guard<std::mutex> hold(Lock);
        Folder& folder = Folders[dir.string()];
        const std::time_t now = std::time(nullptr);
        if (folder.ReadAt == 0 || now - folder.ReadAt > RescanAfter) {
            folder.ReadAt = now;
            folder.Names = Read(dir);
        }
        if (folder.Names.empty())
            return;
        const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0)
            return;
        std::erase_if(folder.Names, [&](const std::string& name) { return remove(dfd, name); });
        ::close(dfd);
    }

private:
    static constexpr std::time_t RescanAfter = 60;
    struct Folder {
        std::time_t ReadAt = 0;
        std::vector<std::string> Names;
    };

    static std::vector<std::string> Read(const fs::path& dir) {
        std::vector<std::string> names;
        DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
        if (d == nullptr)
            return names;
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name = e->d_name;
            if (name.size() > 5 && name[0] == '.' && name.ends_with(".tmp"))
                names.emplace_back(name);
        }
        ::closedir(d);
        return names;
    }

    std::mutex Lock;
    std::unordered_map<std::string, Folder> Folders;
};

// Removes what earlier saves of this target left behind when they were
// killed: temporaries of this target only, whose writer is gone or which
// are old. This process's own are left alone.
void RemoveStaleTemporaries(const fs::path& target) {
    static TemporaryNames names;
    const std::string name = target.filename().string();
    names.Visit(target.parent_path(), [&](int dfd, const std::string& entry) {
        const pid_t pid = TemporaryOf(entry, name);
        if (pid == 0 || pid == ::getpid())
            return false;
        struct stat st {};
        if (::fstatat(dfd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return true; // gone meanwhile
        if (!S_ISREG(st.st_mode))
            return false;
        const bool gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        const bool stale = gone || std::time(nullptr) - st.st_mtime > StaleAge;
        return stale && ::unlinkat(dfd, entry.c_str(), 0) == 0;
    });
}

// Creates a new file with a name no one else uses, beside the target.
// O_EXCL with mode 0666 lets the umask decide the permissions as for any new file.
int CreateNamed(const fs::path& target, fs::path& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target.parent_path() / TemporaryName(target.filename().string(), FreshSuffix());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A file without a name in the target's folder, where the file system can
// make one: a save killed before it is named leaves nothing behind.
int CreateUnnamed(const fs::path& target) {
    const fs::path dir = target.parent_path();
    return ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Gives the unnamed file a temporary name beside the target, just before
// the rename.
bool NameUnnamed(int fd, const fs::path& target, fs::path& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target.parent_path() / TemporaryName(target.filename().string(), FreshSuffix());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            ::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temp.clear();
    return false;
}

// The new file takes the old one's owner, group and permission bits. Only
// root may give a file away; anyone may keep a group of their own, and a
// change of owner the process may not make is no reason to fail the save.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// One attempt at writing the bytes into a new file beside the target and
// renaming it over the target. unnamed: through an O_TMPFILE file.
WriteResult WriteAndRename(const fs::path& target, const struct stat* old, std::string_view bytes, FileCalls& calls,
                           bool unnamed, bool& retryNamed) {
    retryNamed = false;
    fs::path temp;
    const int fd = unnamed ? CreateUnnamed(target) : CreateNamed(target, temp);
    if (fd < 0) {
        retryNamed = unnamed;
        return WriteResult::Failure(errno);
    }
    bool ok = (old == nullptr || KeepOwnerAndMode(fd, *old)) && WriteAll(calls, fd, bytes) && calls.Sync(fd) == 0;
    int error = ok ? 0 : errno;
    if (ok && unnamed && !NameUnnamed(fd, target, temp)) {
        // No way to name it here (no /proc, say): the plain way still works.
        ::close(fd);
        retryNamed = true;
        return WriteResult::Failure(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && calls.Rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        if (!temp.empty())
            ::unlink(temp.c_str());
        return WriteResult::Failure(error);
    }
    return WriteResult::Success();
}

// The file the path finally names and how it is now. Only a regular file or
// nothing may be replaced: a FIFO, a device, a socket or a directory stays
// what it is (and is never opened, so nothing blocks on it).
WriteResult Resolve(const fs::path& path, fs::path& target, struct stat& old, bool& exists) {
    if (path.empty() || !path.has_filename())
        return WriteResult::Refused(NoFileNameReason);
    if (!ResolveLinks(path, target))
        return WriteResult::Failure(ELOOP);
    exists = ::stat(target.c_str(), &old) == 0;
    if (!exists)
        return errno == ENOENT ? WriteResult::Success() : WriteResult::Failure(errno);
    if (!S_ISREG(old.st_mode))
        return WriteResult::Refused(NotRegularFileReason);
    // A file the user may not write keeps its bytes, as it would if written
    // in place: renaming over it would get round its write protection.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return WriteResult::Failure(errno);
    return WriteResult::Success();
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

WriteResult ReplaceableTarget(const fs::path& path) {
    fs::path target;
    struct stat old {};
    bool exists = false;
    return Resolve(path, target, old, exists);
}

WriteResult ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
    FileCalls real;
    return ReplaceFileAtomically(path, bytes, real);
}

WriteResult ReplaceFileAtomically(const fs::path& path, std::string_view bytes, FileCalls& calls) {
    fs::path target;
    struct stat old {};
    bool exists = false;
    if (WriteResult usable = Resolve(path, target, old, exists); !usable)
        return usable;

    RemoveStaleTemporaries(target);
    bool retryNamed = false;
    WriteResult result = WriteAndRename(target, exists ? &old : nullptr, bytes, calls, true, retryNamed);
    if (retryNamed)
        result = WriteAndRename(target, exists ? &old : nullptr, bytes, calls, false, retryNamed);
    if (!result)
        return result;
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

void ReplaceFilesAtomically(std::vector<FileReplacement>& files) {
    struct Open {
        FileReplacement* File;
        fs::path Target, Temp;
        int Fd = -1;
        bool Unnamed = false;
    };
    std::vector<Open> open;
    FileCalls real;
    for (FileReplacement& file : files) {
        Open o{&file, {}, {}};
        struct stat old {};
        bool exists = false;
        if (WriteResult usable = Resolve(file.Path, o.Target, old, exists); !usable) {
            file.Result = usable;
            continue;
        }
        RemoveStaleTemporaries(o.Target);
        o.Fd = CreateUnnamed(o.Target);
        o.Unnamed = o.Fd >= 0;
        if (o.Fd < 0)
            o.Fd = CreateNamed(o.Target, o.Temp);
        if (o.Fd < 0) {
            file.Result = WriteResult::Failure(errno);
            continue;
        }
        if ((exists && !KeepOwnerAndMode(o.Fd, old)) || !WriteAll(real, o.Fd, file.Bytes)) {
            file.Result = WriteResult::Failure(errno);
            ::close(o.Fd);
            if (!o.Temp.empty())
                ::unlink(o.Temp.c_str());
            continue;
        }
        // Writing out begins for every file before the first waits.
        (void)::sync_file_range(o.Fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        open.push_back(std::move(o));
    }
    std::vector<fs::path> folders;
    for (Open& o : open) {
        int error = ::fsync(o.Fd) == 0 ? 0 : errno;
        if (error == 0 && o.Unnamed && !NameUnnamed(o.Fd, o.Target, o.Temp)) {
            // No way to name it here (no /proc, say): the plain way still works.
            ::close(o.Fd);
            o.File->Result = ReplaceFileAtomically(o.File->Path, o.File->Bytes);
            continue;
        }
        if (::close(o.Fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && ::rename(o.Temp.c_str(), o.Target.c_str()) != 0)
            error = errno;
        if (error != 0) {
            if (!o.Temp.empty())
                ::unlink(o.Temp.c_str());
            o.File->Result = WriteResult::Failure(error);
            continue;
        }
        o.File->Result = WriteResult::Success();
        fs::path dir = o.Target.parent_path();
        if (std::find(folders.begin(), folders.end(), dir) == folders.end())
            folders.push_back(dir);
    }
    // The renames made durable, once a folder.
    for (const fs::path& dir : folders) {
        const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            (void)::fsync(dfd);
            ::close(dfd);
        }
    }
}

StreamedReplacement::~StreamedReplacement() {
    Abandon();
}

void StreamedReplacement::Abandon() {
    if (Fd >= 0) {
        ::close(Fd);
        ::unlink(Temp.c_str());
    }
    Fd = -1;
}

WriteResult StreamedReplacement::Begin(const fs::path& path) {
    Abandon();
    Error = 0;
    struct stat old {};
    bool exists = false;
    if (WriteResult usable = Resolve(path, Target, old, exists); !usable)
        return usable;
    RemoveStaleTemporaries(Target);
    Fd = CreateNamed(Target, Temp);
    if (Fd < 0)
        return WriteResult::Failure(errno);
    if (exists && !KeepOwnerAndMode(Fd, old)) {
        const int error = errno;
        Abandon();
        return WriteResult::Failure(error);
    }
    return WriteResult::Success();
}

bool StreamedReplacement::Write(std::string_view bytes) {
    if (Fd < 0 || Error != 0)
        return false;
    FileCalls real;
    if (!WriteAll(real, Fd, bytes)) {
        Error = errno;
        return false;
    }
    return true;
}

WriteResult StreamedReplacement::Commit() {
    if (Fd < 0)
        return WriteResult::Failure(EBADF);
    int error = Error;
    if (error == 0 && ::fsync(Fd) != 0)
        error = errno;
    if (::close(Fd) != 0 && error == 0)
        error = errno;
    Fd = -1;
    if (error == 0 && ::rename(Temp.c_str(), Target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(Temp.c_str());
        return WriteResult::Failure(error);
    }
    fs::path dir = Target.parent_path();
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return WriteResult::Success();
}

} // namespace porchlit
