#pragma once

#include <string>

namespace porchlit {

// What the installer's owner prompts need besides the core's [Owner] read
// and write (FindOwner, WriteOwnerUtf8 in flyer/settings.h).

// The account's full name from the password database: the comment field
// up to its first comma.
std::string AccountFullName();

// Whether Windows-1252 holds every character of a UTF-8 text.
bool FitsCodePage(const std::string& text);

} // namespace porchlit
