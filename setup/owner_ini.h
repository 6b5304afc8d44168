#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace porchlit {

// The banker line's [Owner] section of PORCHLIT.INI, as the installer
// reads and writes it. Values here are UTF-8; the file holds Windows-1252,
// as the program reads it.
inline constexpr std::size_t OwnerNameLimit = 63;
inline constexpr std::size_t OwnerCompanyLimit = 127;

struct OwnerValues {
    std::optional<std::string> Name; // none: the file has no such key
    std::optional<std::string> Company;
};

// The values a settings file holds: the first [Owner] section, the first
// key of each name, blanks and one pair of outer quotes taken off. A
// missing or unreadable file has none.
OwnerValues ReadOwnerValues(const std::filesystem::path& ini);

// Sets Name and Company in [Owner], keeping every other byte of the file
// (a missing file is made). False when nothing was stored: the file cannot
// be read or written, or the user may not write it.
bool WriteOwnerValues(const std::filesystem::path& ini, const std::string& name, const std::string& company);

// The account's full name from the password database: the comment field
// up to its first comma.
std::string AccountFullName();

// The first `limit` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t limit);

// Windows-1252 and UTF-8; what Windows-1252 lacks becomes '?'.
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

} // namespace porchlit
