#pragma once

// Files for tests: a fresh folder of one's own and whole-file reads and
// writes. Every suite takes these from here.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace porchlit::test {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with
// everything in it. Others may enter it (0755), so that a test may go on
// as a plain user (see PlainUser in support/faults.h).
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "porchlit-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        Path = pattern;
        ::chmod(Path.c_str(), 0755);
    }
    ~TempDir() {
        // A test may have taken the owner's rights away to make a write fail.
        std::error_code ec;
        fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    fs::path operator/(std::string_view name) const { return Path / name; }

    fs::path Path;
};

// Writes the file whole, making the folders above it when they are missing.
inline void WriteFile(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// How many entries a folder holds: a save that leaves a temporary behind
// shows here.
inline std::size_t EntriesIn(const fs::path& dir) {
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
        ++n;
    return n;
}

} // namespace porchlit::test
