#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

// A broken property is a finding like a crash: say which and stop, so the
// fuzzer keeps the input and a corpus run fails.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace porchlit::fuzz {

// A directory of this process's own for files a target needs, in memory
// where the machine has /dev/shm; removed when the process ends normally.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "porchlit-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

// Takes fixed-size pieces off the front of an input; what is left over is
// the text part. Short inputs read as zeros.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}

    template <typename T> T Take() {
        T value{};
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(&value);
        for (std::size_t i = 0; i < sizeof(T) && At < Size; ++i)
            out[i] = Data[At++];
        return value;
    }
    // Up to the next NUL (dropped) or the end.
    std::string_view TakeString() {
        const std::size_t begin = At;
        while (At < Size && Data[At] != 0)
            ++At;
        const std::string_view s(reinterpret_cast<const char*>(Data + begin), At - begin);
        if (At < Size)
            ++At;
        return s;
    }
    std::string_view Rest() {
        const std::string_view s(reinterpret_cast<const char*>(Data + At), Size - At);
        At = Size;
        return s;
    }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
};

} // namespace porchlit::fuzz
