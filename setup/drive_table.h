#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace porchlit {

// Drive letters for the installer. Each letter maps to a host directory;
// DOS paths (drive, colon, backslashes) resolve through the table. A path
// that starts with '/' is a host path, from the host's own root (either
// separator divides it). Names that exist are found without regard to
// case, new names are made as given.
class DriveTable {
public:
    // C: is the user's home (HomeFolder: the account's when HOME is unset);
    // PORCHLIT_DRIVES="C=/path;D=/path" overrides;
    // the installer's own directory becomes A: when it lies on no drive.
    static DriveTable FromEnvironment(const std::filesystem::path& installerDir);

    // Letters are case-insensitive; an empty root unmaps the letter.
    void Map(char letter, const std::filesystem::path& root);
    std::filesystem::path Root(char letter) const;

    // The host path a DOS path names, or nothing when it lies on no drive.
    std::optional<std::filesystem::path> HostPath(std::string_view dosPath) const;
    // The DOS form of a host path, e.g. "C:\porchlit", or nothing when the
    // path lies on no mapped drive.
    std::optional<std::string> DosPath(const std::filesystem::path& hostPath) const;

    // The current directory, in DOS form (or a host path); relative DOS
    // paths start there.
    const std::string& CurrentDirectory() const { return Current; }
    bool ChangeDirectory(std::string_view dosPath);
    bool MakeDirectory(std::string_view dosPath) const; // one level only
    bool FileExists(std::string_view dosPath) const;
    // Free bytes on drive 1 (A:), 2 (B:), ...; nothing when it cannot be queried.
    std::optional<std::uint64_t> FreeSpace(int drive) const;

private:
    std::array<std::filesystem::path, 26> Roots;
    std::string Current;
};

// Free bytes where a host folder lies; nothing when it cannot be queried.
std::optional<std::uint64_t> HostFreeSpace(const std::filesystem::path& folder);

bool IsHostPath(std::string_view path);
// A name in a folder: a host folder's separator is '/', a DOS one's '\'.
std::string JoinPath(const std::string& folder, const std::string& name);

} // namespace porchlit
