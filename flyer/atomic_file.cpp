#include "flyer/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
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

// 64 bits from the kernel's random source: a name no one can place a file
// or a link at beforehand.
std::uint64_t RandomNumber() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof value) { // no random source: still unique within the process
        std::random_device rd;
        value ^= (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }
    return value;
}

std::string FreshSuffix() {
    static std::atomic<unsigned> counter{0};
    return "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(RandomNumber()) +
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

// Whether entry is a temporary the installer's writer named before the two
// writers were one: ".NAME.<16 of 0-9a-z>.part".
bool IsPartTemporaryOf(std::string_view entry, const std::string& name) {
    constexpr std::string_view End = ".part";
    constexpr std::size_t Letters = 16;
    if (entry.size() < 2 + 1 + Letters + End.size() || !entry.ends_with(End))
        return false;
    const std::string_view suffix = entry.substr(entry.size() - End.size() - Letters - 1);
    if (suffix[0] != '.')
        return false;
    for (char c : suffix.substr(1, Letters))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return entry == TemporaryName(name, suffix);
}

// Whether a process this one may look at has the file open.
bool OpenAnywhere(const struct stat& file) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return true; // cannot tell: keep it
    bool open = false;
    while (const dirent* p = ::readdir(proc)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        const std::string fds = std::string("/proc/") + p->d_name + "/fd";
        DIR* d = ::opendir(fds.c_str());
        if (d == nullptr)
            continue;
        while (const dirent* e = ::readdir(d)) {
            struct stat st {};
            if (e->d_name[0] != '.' && ::stat((fds + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == file.st_dev &&
                st.st_ino == file.st_ino) {
                open = true;
                break;
            }
        }
        ::closedir(d);
        if (open)
            break;
    }
    ::closedir(proc);
    return open;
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
            if (name.size() > 5 && name[0] == '.' && (name.ends_with(".tmp") || name.ends_with(".part")))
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
        const bool part = pid == 0 && IsPartTemporaryOf(entry, name);
        if ((pid == 0 && !part) || pid == ::getpid())
            return false;
        struct stat st {};
        if (::fstatat(dfd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return true; // gone meanwhile
        if (!S_ISREG(st.st_mode))
            return false;
        // A .part names no writer: it is gone when no process holds the file.
        const bool gone = part ? !OpenAnywhere(st) : ::kill(pid, 0) != 0 && errno == ESRCH;
        const bool stale = gone || std::time(nullptr) - st.st_mtime > StaleAge;
        return stale && ::unlinkat(dfd, entry.c_str(), 0) == 0;
    });
}

// Creates a new file with a name no one else uses, beside the target:
// exclusively, and never through a link planted under the name.
int CreateNamed(const fs::path& target, fs::path& temp, FileCalls& calls, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryPathFor(target);
        const int fd = calls.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A file without a name in the target's folder, where the file system can
// make one: a save killed before it is named leaves nothing behind.
int CreateUnnamed(const fs::path& target, FileCalls& calls, mode_t mode) {
    const fs::path dir = target.parent_path();
    return calls.Open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Gives the open file fd, made without a name, the name path, where no file
// has it (EEXIST where one has): through /proc, or without it where the
// process may link a descriptor itself.
int LinkDescriptor(int fd, const char* path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno == EEXIST ? -1 : ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

// Gives the unnamed file a temporary name beside the target, just before
// the rename.
bool NameUnnamed(int fd, const fs::path& target, fs::path& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryPathFor(target);
        if (LinkDescriptor(fd, temp.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temp.clear();
    return false;
}

// The new file takes the old one's owner, group and permission bits, once
// its bytes are written: a write by a process without CAP_FSETID clears the
// set-user-ID and set-group-ID bits, and so does a change of owner, so the
// mode comes last. Only root may give a file away; anyone may keep a group
// of their own, and a change of owner the process may not make is no reason
// to fail the save.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither: the new file keeps the process's own owner and group.
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Renames the complete temporary over the target, unless the target has
// meanwhile become something that is no regular file. On failure the
// temporary is gone.
// The end of writing a new file, once its bytes and mode are in it: waits
// for the disk to hold them, gives an unnamed file its temporary name, and
// closes it. 0, or the error; after an error the temporary is gone.
// nameRefused: an unnamed file could not be named here (no /proc, say); it
// is closed and gone, and the plain way still works.
// linked: where not null, an unnamed file is first given the target's own
// name (no file having it when the target was looked at), and *linked says
// whether it took it; the file is then in place and there is no
// temporary. Where the name is taken meanwhile, the temporary name follows.
int SyncNameAndClose(int fd, bool unnamed, const fs::path& target, fs::path& temp, FileCalls& calls, bool& nameRefused,
                     bool* linked = nullptr) {
    nameRefused = false;
    int error = calls.Sync(fd) == 0 ? 0 : errno;
    if (error == 0 && unnamed && linked != nullptr && calls.Link(fd, target.c_str()) == 0) {
        if (::close(fd) == 0) {
            *linked = true;
            return 0;
        }
        error = errno;
        ::unlink(target.c_str()); // no file had the name: none has it again
        return error;
    }
    if (error == 0 && unnamed && !NameUnnamed(fd, target, temp)) {
        error = errno;
        ::close(fd);
        nameRefused = true;
        return error;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0 && !temp.empty())
        ::unlink(temp.c_str());
    return error;
}

WriteResult RenameIntoPlace(const fs::path& temp, const fs::path& target, FileCalls& calls) {
    struct stat now {};
    WriteResult result = WriteResult::Success();
    if (::stat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode))
        result = WriteResult::Refused(NotRegularFileReason);
    else if (calls.Rename(temp.c_str(), target.c_str()) != 0)
        result = WriteResult::Failure(errno);
    if (!result)
        ::unlink(temp.c_str());
    return result;
}

// Makes the renames in a folder durable; the files are already in place,
// so a failure here is no reason to report a save as failed.
void SyncFolder(const fs::path& dir, FileCalls& calls) {
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)calls.Sync(dfd);
        ::close(dfd);
    }
}

WriteResult PutInPlace(const fs::path& temp, const fs::path& target, FileCalls& calls) {
    WriteResult result = RenameIntoPlace(temp, target, calls);
    if (result)
        SyncFolder(target.parent_path(), calls);
    return result;
}

// One attempt at writing the bytes into a new file beside the target and
// renaming it over the target. unnamed: through an O_TMPFILE file.
WriteResult WriteAndRename(const fs::path& target, const struct stat* old, std::string_view bytes, FileCalls& calls,
                           mode_t mode, bool unnamed, bool& retryNamed) {
    retryNamed = false;
    fs::path temp;
    // Over an old file the new one is the user's alone until it takes the
    // old one's mode.
    const mode_t created = old != nullptr ? 0600 : mode;
    const int fd = unnamed ? CreateUnnamed(target, calls, created) : CreateNamed(target, temp, calls, created);
    if (fd < 0) {
        // Refused by the file system (EOPNOTSUPP, EISDIR, EINVAL and the
        // like): the named way still works.
        retryNamed = unnamed;
        return WriteResult::Failure(errno);
    }
    if (!WriteAll(calls, fd, bytes) || (old != nullptr && !KeepOwnerAndMode(fd, *old))) {
        const int error = errno;
        ::close(fd);
        if (!temp.empty())
            ::unlink(temp.c_str());
        return WriteResult::Failure(error);
    }
    if (const int error = SyncNameAndClose(fd, unnamed, target, temp, calls, retryNamed); error != 0 || retryNamed)
        return WriteResult::Failure(error);
    return PutInPlace(temp, target, calls);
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

bool WriteAll(int fd, std::string_view bytes) {
    FileCalls real;
    return WriteAll(real, fd, bytes);
}

bool ReadFull(int fd, void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    auto* p = static_cast<char*>(buffer);
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

int FileCalls::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t FileCalls::Write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileCalls::Sync(int fd) {
    return ::fsync(fd);
}

int FileCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileCalls::Link(int fd, const char* target) {
    return LinkDescriptor(fd, target);
}

fs::path TemporaryPathFor(const fs::path& target) {
    return target.parent_path() / TemporaryName(target.filename().string(), FreshSuffix());
}

WriteResult ReplaceableTarget(const fs::path& path) {
    fs::path target;
    struct stat old {};
    bool exists = false;
    return Resolve(path, target, old, exists);
}

WriteResult ReplaceFileAtomically(const fs::path& path, std::string_view bytes, mode_t newFileMode) {
    FileCalls real;
    return ReplaceFileAtomically(path, bytes, real, newFileMode);
}

WriteResult ReplaceFileAtomically(const fs::path& path, std::string_view bytes, FileCalls& calls, mode_t newFileMode) {
    fs::path target;
    struct stat old {};
    bool exists = false;
    if (WriteResult usable = Resolve(path, target, old, exists); !usable)
        return usable;

    RemoveStaleTemporaries(target);
    bool retryNamed = false;
    const struct stat* kept = exists ? &old : nullptr;
    WriteResult result = WriteAndRename(target, kept, bytes, calls, newFileMode, true, retryNamed);
    if (retryNamed)
        result = WriteAndRename(target, kept, bytes, calls, newFileMode, false, retryNamed);
    return result;
}

FileReplacement::~FileReplacement() {
    Abandon();
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : Target(std::move(other.Target)), Temporary(std::move(other.Temporary)), Descriptor(other.Descriptor),
      WriteError(other.WriteError), Existed(other.Existed), Old(other.Old) {
    other.Descriptor = -1;
    other.Temporary.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Abandon();
        Target = std::move(other.Target);
        Temporary = std::move(other.Temporary);
        Descriptor = other.Descriptor;
        WriteError = other.WriteError;
        Existed = other.Existed;
        Old = other.Old;
        other.Descriptor = -1;
        other.Temporary.clear();
    }
    return *this;
}

WriteResult FileReplacement::Begin(const fs::path& path, mode_t newFileMode) {
    Abandon();
    WriteError = 0;
    if (WriteResult usable = Resolve(path, Target, Old, Existed); !usable)
        return usable;
    RemoveStaleTemporaries(Target);
    FileCalls real;
    Descriptor = CreateNamed(Target, Temporary, real, Existed ? 0600 : newFileMode);
    if (Descriptor < 0) {
        const int error = errno;
        Temporary.clear();
        return WriteResult::Failure(error);
    }
    return WriteResult::Success();
}

WriteResult FileReplacement::Commit() {
    if (Descriptor < 0)
        return WriteResult::Failure(EBADF);
    FileCalls real;
    const int fd = std::exchange(Descriptor, -1);
    fs::path temp = std::move(Temporary);
    Temporary.clear();
    errno = WriteError;
    if (WriteError != 0 || (Existed && !KeepOwnerAndMode(fd, Old))) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return WriteResult::Failure(error);
    }
    bool nameRefused = false; // a named file is never refused a name
    if (const int error = SyncNameAndClose(fd, false, Target, temp, real, nameRefused); error != 0)
        return WriteResult::Failure(error);
    return PutInPlace(temp, Target, real);
}

void FileReplacement::Abandon() {
    if (Descriptor >= 0)
        ::close(Descriptor);
    Descriptor = -1;
    if (!Temporary.empty())
        ::unlink(Temporary.c_str());
    Temporary.clear();
}

void FailWritesPastTheSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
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
    content.clear();
    content.reserve(static_cast<std::size_t>(info.st_size));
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

bool FileReplacement::Write(std::string_view bytes) {
    if (Descriptor < 0 || WriteError != 0)
        return false;
    FileCalls real;
    if (!WriteAll(real, Descriptor, bytes)) {
        WriteError = errno;
        return false;
    }
    return true;
}

void ReplaceFilesAtomically(std::vector<BatchFile>& files) {
    FileCalls real;
    ReplaceFilesAtomically(files, real);
}

void ReplaceFilesAtomically(std::vector<BatchFile>& files, FileCalls& calls) {
    struct Open {
        BatchFile* File;
        fs::path Target, Temp;
        int Fd = -1;
        bool Unnamed = false;
        bool Fresh = false; // no file had the target's name
    };
    std::vector<Open> open;
    for (BatchFile& file : files) {
        Open o{&file, {}, {}};
        struct stat old {};
        bool exists = false;
        if (WriteResult usable = Resolve(file.Path, o.Target, old, exists); !usable) {
            file.Result = usable;
            continue;
        }
        o.Fresh = !exists;
        RemoveStaleTemporaries(o.Target);
        // Over an old file the new one is the user's alone until it takes
        // the old one's mode, after its bytes.
        const mode_t created = exists ? 0600 : 0666;
        o.Fd = CreateUnnamed(o.Target, calls, created);
        o.Unnamed = o.Fd >= 0;
        if (o.Fd < 0)
            o.Fd = CreateNamed(o.Target, o.Temp, calls, created);
        if (o.Fd < 0) {
            file.Result = WriteResult::Failure(errno);
            continue;
        }
        if (!WriteAll(calls, o.Fd, file.Bytes) || (exists && !KeepOwnerAndMode(o.Fd, old))) {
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
        bool nameRefused = false, linked = false;
        const int error =
            SyncNameAndClose(o.Fd, o.Unnamed, o.Target, o.Temp, calls, nameRefused, o.Fresh ? &linked : nullptr);
        if (nameRefused) {
            o.File->Result = ReplaceFileAtomically(o.File->Path, o.File->Bytes, calls);
            continue;
        }
        if (error != 0) {
            o.File->Result = WriteResult::Failure(error);
            continue;
        }
        o.File->Result = linked ? WriteResult::Success() : RenameIntoPlace(o.Temp, o.Target, calls);
        fs::path dir = o.Target.parent_path();
        if (o.File->Result && std::find(folders.begin(), folders.end(), dir) == folders.end())
            folders.push_back(dir);
    }
    // The new names made durable, once a folder.
    for (const fs::path& dir : folders)
        SyncFolder(dir, calls);
}

} // namespace porchlit
