#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace porchlit {

// Record text is Windows-1252. These convert at the boundary to Unicode
// (UTF-8 or single code points). Every byte 0x00-0xFF has a code point; the
// five bytes Windows-1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to
// the C1 controls of the same value, so any byte string survives a round trip.

// The code point a Windows-1252 byte stands for.
char32_t AnsiToCodePoint(std::uint8_t byte);

// The byte for a code point, or nothing when Windows-1252 cannot hold it.
std::optional<std::uint8_t> CodePointToAnsi(char32_t codePoint);

// Windows-1252 bytes to UTF-8. Never fails.
std::string AnsiToUtf8(std::string_view ansi);

struct AnsiConversion {
    std::string Text;            // the converted bytes, complete only when Ok
    bool Ok = true;              // false: a character cannot be held, or the input is not UTF-8
    std::size_t ErrorOffset = 0; // byte offset in the UTF-8 input of the first such character
    char32_t ErrorCodePoint = 0; // that character (U+FFFD for malformed UTF-8)
};

// UTF-8 to Windows-1252. Conversion stops at the first character that cannot
// be held; nothing is dropped silently.
AnsiConversion Utf8ToAnsi(std::string_view utf8);

// The first `limit` characters of a UTF-8 text (a character starts at every
// byte that is no continuation byte), so a cut never splits one.
std::string FirstCharacters(std::string_view utf8, std::size_t limit);

} // namespace porchlit
