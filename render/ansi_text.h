#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

#include "flyer/ansi.h"

namespace porchlit {

// Record text (Windows-1252 bytes) and QString: the one crossing between
// them for every layer above the core, over the core's byte table.

// Record bytes to Unicode. Symbol faces (character set 2) keep each byte as
// its own code point, which the font's symbol map then resolves.
QString FromAnsi(std::string_view bytes, std::uint8_t charSet = 0);

// Unicode to record bytes. Conversion stops at the first character that
// Windows-1252 cannot hold (Ok false; that character, U+FFFD for an
// unpaired surrogate, in ErrorCodePoint; ErrorOffset counts the characters
// before it), so nothing is dropped silently.
AnsiConversion ToAnsi(const QString& text);

// True when every character of the text has a Windows-1252 byte.
bool FitsAnsi(const QString& text);

} // namespace porchlit
