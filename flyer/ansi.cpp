/*
 * Converts text between single Windows-1252 bytes and UTF-8, with code points as the step between.
 * Both directions share one table for 0x80-0x9F, read by index one way and searched the other;
 * elsewhere byte and code point are equal. Going to bytes, decoding and lookup alternate one
 * character at a time, so the first failure ends the conversion with its offset.
 */
#include "flyer/ansi.h"

#include <array>

namespace porchlit {
namespace {

// 0x80-0x9F; the undefined bytes stand for themselves (C1 controls).
constexpr std::array<char16_t, 32> High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough because the largest value AnsiToCodePoint yields is 0x2122. For example,
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one character at text[i]; advances i. Malformed input (overlong
// forms, surrogates, stray continuation bytes, truncation) gives U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    // Through unsigned char, since a plain char may be signed and bytes from 0x80 up would then
    // turn negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len;
    char32_t c, min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The caller keeps i below text.size(), so the subtraction cannot wrap.
    if (text.size() - i < len) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh as
            // a possible start.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    // C0 80 decodes to 0, below its min of 0x80, so it is refused as overlong with both bytes
    // consumed.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    return c;
}

} // namespace

char32_t AnsiToCodePoint(std::uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return High[byte - 0x80];
    return byte;
}

std::optional<std::uint8_t> CodePointToAnsi(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<std::uint8_t>(codePoint);
    // Code points 0x80-0x9F are searched too: 0x81 finds itself, but 0x80 finds nothing, as that
    // byte means 0x20AC.
    for (std::size_t k = 0; k < High.size(); ++k)
        if (High[k] == codePoint)
            return static_cast<std::uint8_t>(0x80 + k);
    return std::nullopt;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 2);
    for (char ch : ansi)
        AppendUtf8(out, AnsiToCodePoint(static_cast<std::uint8_t>(ch)));
    return out;
}

AnsiConversion Utf8ToAnsi(std::string_view utf8) {
    AnsiConversion result;
    result.Text.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // NextCodePoint moves i past the character, so its start is kept for ErrorOffset.
        const std::size_t at = i;
        const char32_t c = NextCodePoint(utf8, i);
        // U+FFFD (malformed input included) has no byte, so it stops here too.
        const std::optional<std::uint8_t> b = CodePointToAnsi(c);
        if (!b) {
            result.Ok = false;
            result.ErrorOffset = at;
            result.ErrorCodePoint = c;
            return result;
        }
        result.Text.push_back(static_cast<char>(*b));
    }
    return result;
}

std::string FirstCharacters(std::string_view utf8, std::size_t limit) {
    std::size_t characters = 0;
    // The count rises only at character starts. With limit 2, a text of 1-, 2- and 1-byte
    // characters is cut at offset 3, where the third begins.
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && characters++ == limit)
            return std::string(utf8.substr(0, i));
    return std::string(utf8);
}

} // namespace porchlit
