// Windows-1252 and UTF-8 on any bytes, both ways. Every byte string crosses
// to UTF-8 and back unchanged; UTF-8 converts exactly when it is well formed
// and every character has a byte, and a refusal names the first place that
// is not so. A small strict decoder of its own is the reference.
#include <optional>
#include <string>
#include <string_view>

#include "flyer/ansi.h"
#include "fuzz_support.h"

using namespace porchlit;

namespace {

// One well-formed UTF-8 character at text[i] (shortest form, no surrogate,
// at most U+10FFFF), advancing i; nothing when the bytes there are not one.
std::optional<char32_t> Decode(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    char32_t c;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + length > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    i += length;
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // As Windows-1252: to UTF-8 and back, byte for byte, one character each.
    const std::string utf8 = AnsiToUtf8(input);
    const AnsiConversion back = Utf8ToAnsi(utf8);
    FUZZ_CHECK(back.Ok);
    FUZZ_CHECK(back.Text == input);
    std::size_t at = 0, characters = 0;
    while (at < utf8.size()) {
        const std::optional<char32_t> c = Decode(utf8, at);
        FUZZ_CHECK(c.has_value());
        FUZZ_CHECK(*c == AnsiToCodePoint(static_cast<std::uint8_t>(input[characters])));
        ++characters;
    }
    FUZZ_CHECK(characters == input.size());

    // As UTF-8: the reference finds the first character that will not go.
    std::string expected;
    std::size_t i = 0;
    std::optional<std::size_t> stop;
    char32_t stopCode = 0;
    while (i < input.size()) {
        const std::size_t start = i;
        const std::optional<char32_t> c = Decode(input, i);
        const std::optional<std::uint8_t> b = c ? CodePointToAnsi(*c) : std::nullopt;
        if (!b) {
            stop = start;
            stopCode = c ? *c : 0xFFFD;
            break;
        }
        FUZZ_CHECK(AnsiToCodePoint(*b) == *c);
        expected.push_back(static_cast<char>(*b));
    }
    const AnsiConversion ansi = Utf8ToAnsi(input);
    FUZZ_CHECK(ansi.Ok == !stop.has_value());
    FUZZ_CHECK(ansi.Text == expected);
    if (stop) {
        FUZZ_CHECK(ansi.ErrorOffset == *stop);
        FUZZ_CHECK(ansi.ErrorCodePoint == stopCode);
    } else {
        // Well-formed UTF-8 has one spelling: back to the same bytes.
        FUZZ_CHECK(AnsiToUtf8(ansi.Text) == input);
    }
    return 0;
}
