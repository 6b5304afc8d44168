/*
 * Guards that undo a test's changes to disk, environment and working directory when they leave
 * scope, plus helpers that move whole files to and from memory unaltered. Locals are destroyed in
 * reverse order, so a TempDir declared first outlives the guards that point into it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace porchlit::test {

namespace fs = std::filesystem;

// A fresh directory, gone with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "porchlit-setup-XXXXXX").string();
        // mkdtemp overwrites the X's in place, hence the writable string rather than a temporary.
        Path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        fs::remove_all(Path, ec);
    }
    fs::path operator/(const std::string& name) const { return Path / name; }
    fs::path Path;
};

// Sets an environment variable for one scope (unset when value is null).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : Name(name) {
        if (const char* old = std::getenv(name))
            Old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty old value is set again, not unset: the optional tells the two apart.
    ~ScopedEnv() { Old ? ::setenv(Name.c_str(), Old->c_str(), 1) : ::unsetenv(Name.c_str()); }

private:
    std::string Name;
    std::optional<std::string> Old;
};

// The installer changes the process's directory; tests put it back.
class ScopedCwd {
public:
    ScopedCwd() : Old(fs::current_path()) {}
    ~ScopedCwd() {
        std::error_code ec;
        fs::current_path(Old, ec);
    }

private:
    fs::path Old;
};

inline void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the semicolon, so the content can be read back on return.
    std::ofstream(path, std::ios::binary) << content;
}

inline void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& content) {
    WriteFile(path, std::string(content.begin(), content.end()));
}

inline std::string ReadFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace porchlit::test
