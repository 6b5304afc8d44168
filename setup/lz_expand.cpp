/*
 * Expands SZDD-compressed files, or copies other files unchanged, through small integer handles
 * kept in a table shared by the calls below. A copy looks at the source's first eight bytes to
 * choose between libmspack and a plain block copy, then commits the destination's replacement if
 * the whole copy succeeded. The order is open both handles, copy, then close both; closing a
 * destination that was not committed discards its content. The errno of a failed destination is
 * kept apart from the returned code, until the next start call clears it. The table and the errno
 * are plain globals with no locking.
 */
#include "setup/lz_expand.h"

#include "flyer/ascii.h"
#include "flyer/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mspack.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

struct LzFile {
    int Fd = -1; // a source's; a destination's is its replacement's
    bool Output = false;
    FileReplacement Replacement; // a destination's content until it is complete
};

// Keyed by handle. NextHandle only goes up, so a closed handle is not handed out again and a stale
// one is simply not found.
std::map<int, LzFile> Files;
int NextHandle = 0x400;
int WriteError = 0; // why the last destination could not be written

bool EndsWithExe(const std::string& name) {
    // The size test must come first, since size() - 4 would wrap round for a shorter name.
    return name.size() >= 4 && EqualsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".exe");
}

// A failed write is kept for LZWriteError.
bool WriteOut(int fd, const void* buffer, std::size_t size) {
    if (porchlit::WriteAll(fd, std::string_view(static_cast<const char*>(buffer), size)))
        return true;
    // Saved at once, before another library call can change errno.
    WriteError = errno;
    return false;
}

// libmspack reads and writes through this: our two open descriptors, with
// every short write seen and every byte written counted.
struct FdSystem {
    mspack_system Sys; // first, so the library's pointer is ours
    int In = -1;
    int Out = -1;
    std::uint64_t Written = 0;
    bool WriteFailed = false;
    std::vector<unsigned char> Pending; // the expander writes a byte at a time

    // After one failed write the pending bytes are dropped and later flushes also return false
    // without writing, so the first errno stays in WriteError.
    bool Flush() {
        if (!Pending.empty() && !WriteFailed && !WriteOut(Out, Pending.data(), Pending.size()))
            WriteFailed = true;
        Pending.clear();
        return !WriteFailed;
    }
};

// What an mspack_file pointer really points to here: made by SysOpen, deleted by SysClose. The
// descriptor is borrowed, not owned.
struct FdFile {
    FdSystem* Owner;
    int Fd;
    bool Output;
};

FdFile* AsFile(mspack_file* file) {
    return reinterpret_cast<FdFile*>(file);
}

mspack_file* SysOpen(mspack_system* self, const char* name, int mode) {
    auto* sys = reinterpret_cast<FdSystem*>(self);
    const bool output = mode == MSPACK_SYS_OPEN_WRITE;
    // "in" and "out" are the fixed names Expand passes, not paths. Any other name, or "out" opened
    // in a mode other than write, is refused.
    const int fd = std::strcmp(name, "out") == 0 ? sys->Out : std::strcmp(name, "in") == 0 ? sys->In : -1;
    if (fd < 0 || (output != (fd == sys->Out)))
        return nullptr;
    if (output && ::ftruncate(fd, 0) != 0)
        return nullptr;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return nullptr;
    return reinterpret_cast<mspack_file*>(new FdFile{sys, fd, output});
}

// Flushes what is pending but leaves the descriptor open, because the commit or LZClose still
// needs it.
void SysClose(mspack_file* file) {
    FdFile* f = AsFile(file);
    if (f->Output)
        f->Owner->Flush();
    delete f;
}

int SysRead(mspack_file* file, void* buffer, int bytes) {
    std::size_t got = 0;
    if (bytes < 0 || !ReadFull(AsFile(file)->Fd, buffer, static_cast<std::size_t>(bytes), got))
        return -1;
    return static_cast<int>(got);
}

int SysWrite(mspack_file* file, void* buffer, int bytes) {
    FdSystem* sys = AsFile(file)->Owner;
    if (bytes < 0 || sys->WriteFailed)
        return -1;
    const auto* p = static_cast<const unsigned char*>(buffer);
    sys->Pending.insert(sys->Pending.end(), p, p + bytes);
    // Bytes gather to 64 KB before a real write. Written therefore counts accepted bytes, some of
    // which may still be pending, and is proof of nothing until a Flush succeeds.
    if (sys->Pending.size() >= 65536 && !sys->Flush())
        return -1;
    sys->Written += static_cast<std::uint64_t>(bytes);
    return bytes;
}

int SysSeek(mspack_file* file, off_t offset, int mode) {
    FdFile* f = AsFile(file);
    // Pending bytes belong at the current position, so they must go out before the position moves.
    if (f->Output && !f->Owner->Flush())
        return 1;
    const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return ::lseek(f->Fd, offset, whence) < 0 ? 1 : 0;
}

off_t SysTell(mspack_file* file) {
    FdFile* f = AsFile(file);
    if (f->Output && !f->Owner->Flush())
        return -1;
    return ::lseek(f->Fd, 0, SEEK_CUR);
}

void SysMessage(mspack_file*, const char*, ...) {} // the caller reports failures itself

void* SysAlloc(mspack_system*, size_t bytes) {
    return std::malloc(bytes);
}
void SysFree(void* p) {
    std::free(p);
}
// The source comes first here, the reverse of memmove's order.
void SysCopy(void* src, void* dest, size_t bytes) {
    std::memmove(dest, src, bytes);
}

const unsigned char SzddSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
const unsigned char QBasicSignature[8] = {'S', 'Z', ' ', 0x88, 0xF0, 0x27, 0x33, 0xD1};

long Expand(FdSystem& sys) {
    msszdd_decompressor* szdd = mspack_create_szdd_decompressor(&sys.Sys);
    if (!szdd)
        return LZERROR_GLOBALLOC;
    // Stands unless something better is known: a header that won't open, a decoding error and a
    // wrong length all end as LZERROR_READ.
    long result = LZERROR_READ;
    if (msszddd_header* header = szdd->open(szdd, "in")) {
        const int error = szdd->extract(szdd, header, "out");
        // The decompressor stops quietly at the end of a cut stream, so the
        // length the header promises is the only proof of a whole file.
        const bool written = sys.Flush();
        // If the header promises 1000 bytes and the stream ends after 600, extract may still
        // report success, but 600 differs from 1000 and the result stays LZERROR_READ.
        if (error == MSPACK_ERR_OK && written && header->length >= 0 &&
            sys.Written == static_cast<std::uint64_t>(header->length))
            result = static_cast<long>(sys.Written);
        else if (sys.WriteFailed)
            result = LZERROR_WRITE;
        szdd->close(szdd, header);
    }
    mspack_destroy_szdd_decompressor(szdd);
    return result;
}

long CopyPlain(FdSystem& sys) {
    // Starting from offset 0 with an emptied output lets the same handles be used again after an
    // earlier attempt.
    if (::lseek(sys.In, 0, SEEK_SET) != 0 || ::ftruncate(sys.Out, 0) != 0 || ::lseek(sys.Out, 0, SEEK_SET) != 0)
        return LZERROR_READ;
    unsigned char buffer[65536];
    for (;;) {
        std::size_t got = 0;
        if (!ReadFull(sys.In, buffer, sizeof buffer, got))
            return LZERROR_READ;
        // Zero bytes means the end: a 150000-byte file comes as 65536, 65536, 18928 and then 0. An
        // empty source gives an empty destination and the result 0.
        if (got == 0)
            return static_cast<long>(sys.Written);
        if (!WriteOut(sys.Out, buffer, got))
            return LZERROR_WRITE;
        sys.Written += got;
    }
}

} // namespace

int LZStart() {
    WriteError = 0;
    return 1;
}

int LZWriteError() {
    return WriteError;
}

// Releases nothing: handles stay open until LZClose, and WriteError can still be read afterwards.
void LZDone() {}

int LZOpenFile(const fs::path& path, unsigned style) {
    LzFile file;
    if ((style & OF_CREATE) == 0) {
        file.Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.Fd < 0)
            return LZERROR_BADINHANDLE;
        struct stat info {};
        // Checked on the open descriptor, so the answer is about the very file that will be read.
        if (::fstat(file.Fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(file.Fd);
            return LZERROR_BADINHANDLE;
        }
    } else {
        file.Output = true;
        // DOS knows a program by its name; the host wants the bit as well.
        const mode_t mode = EndsWithExe(path.filename().string()) ? 0777 : 0666;
        if (const WriteResult begun = file.Replacement.Begin(path, mode); !begun) {
            // Zero would read as "no failure" in LZWriteError, so a failure without an errno is
            // given EINVAL.
            WriteError = begun.Errno != 0 ? begun.Errno : EINVAL;
            return LZERROR_BADOUTHANDLE;
        }
        // A copy of the replacement's descriptor, which the replacement still owns; LZClose must
        // not close it.
        file.Fd = file.Replacement.Fd();
    }
    const int handle = NextHandle++;
    Files.emplace(handle, std::move(file));
    return handle;
}

// A destination takes one successful copy. After the commit its Fd is -1, and a second copy to it
// returns LZERROR_BADOUTHANDLE.
long CopyLZFile(int source, int destination) {
    auto in = Files.find(source);
    if (in == Files.end() || in->second.Output)
        return LZERROR_BADINHANDLE;
    auto out = Files.find(destination);
    if (out == Files.end() || !out->second.Output || out->second.Fd < 0)
        return LZERROR_BADOUTHANDLE;

    FdSystem sys{};
    sys.Sys = mspack_system{SysOpen,    SysClose, SysRead, SysWrite, SysSeek, SysTell,
                            SysMessage, SysAlloc, SysFree, SysCopy,  nullptr};
    sys.In = in->second.Fd;
    sys.Out = out->second.Fd;

    unsigned char head[8] = {};
    // pread leaves the file position alone. A source shorter than eight bytes can't match a
    // signature and is copied as it is.
    const ssize_t n = ::pread(sys.In, head, sizeof head, 0);
    if (n < 0)
        return LZERROR_READ;
    const bool compressed =
        n == 8 && (std::memcmp(head, SzddSignature, 8) == 0 || std::memcmp(head, QBasicSignature, 8) == 0);
    const long result = compressed ? Expand(sys) : CopyPlain(sys);
    // Returning before the commit keeps a failed copy from taking the destination's name.
    if (result < 0)
        return result;

    LzFile& target = out->second;
    target.Fd = -1; // closed by the commit either way
    if (const WriteResult committed = target.Replacement.Commit(); !committed) {
        WriteError = committed.Errno != 0 ? committed.Errno : EINVAL;
        return LZERROR_WRITE;
    }
    return result;
}

std::optional<std::uint32_t> ExpandedLength(int source) {
    auto in = Files.find(source);
    if (in == Files.end() || in->second.Output)
        return std::nullopt;
    // The signature, then the mode, the name's last character and the
    // 32-bit length; the older QBasic form has the length right after.
    unsigned char head[14] = {};
    const ssize_t n = ::pread(in->second.Fd, head, sizeof head, 0);
    const unsigned char* length = nullptr;
    if (n == 14 && std::memcmp(head, SzddSignature, 8) == 0)
        length = head + 10;
    else if (n >= 12 && std::memcmp(head, QBasicSignature, 8) == 0)
        length = head + 8;
    if (!length)
        return std::nullopt;
    // Least significant byte first: 10 27 00 00 in hex gives 10000. The top byte is widened before
    // its shift, as 0x80 or more would not fit a signed int.
    return static_cast<std::uint32_t>(length[0] | length[1] << 8 | length[2] << 16 |
                                      static_cast<std::uint32_t>(length[3]) << 24);
}

void LZClose(int handle) {
    auto it = Files.find(handle);
    if (it == Files.end())
        return;
    if (!it->second.Output && it->second.Fd >= 0)
        ::close(it->second.Fd);
    Files.erase(it); // a destination never committed leaves nothing behind
}

bool ExpandFile(const fs::path& source, const fs::path& destination) {
    LZStart();
    // The source is opened first, so an unreadable one ends the call before the destination is
    // touched.
    const int in = LZOpenFile(source, OF_READ);
    if (in < 0) {
        LZDone();
        return false;
    }
    const int out = LZOpenFile(destination, OF_CREATE);
    long result = LZERROR_BADOUTHANDLE;
    if (out >= 0) {
        result = CopyLZFile(in, out);
        LZClose(out);
    }
    LZClose(in);
    LZDone();
    return result >= 0;
}

} // namespace porchlit
