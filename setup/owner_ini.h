#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "flyer/settings.h"

namespace porchlit {

// The banker line's [Owner] section of PORCHLIT.INI, as the installer
// reads and writes it. Values here are UTF-8; the file holds Windows-1252,
// as the program reads it, and the limits are the program's (OwnerNameMax,
// OwnerCompanyMax).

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
// be read or written, the user may not write it, or a value holds a
// character Windows-1252 lacks.
bool WriteOwnerValues(const std::filesystem::path& ini, const std::string& name, const std::string& company);

// The account's full name from the password database: the comment field
// up to its first comma.
std::string AccountFullName();

// The first `limit` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t limit);

// Whether Windows-1252 holds every character of a UTF-8 text.
bool FitsCodePage(const std::string& text);

} // namespace porchlit
