/*
 * Works out which encoding a sheet's bytes are in, turns them into UTF-8 and gives the rest of the
 * program helpers for the text of cells. SniffEncoding looks at the start, ByteOrderMarkSize tells
 * how much of it to skip, then a SheetDecoder takes the pieces in order and Finish closes the
 * stream. Decode does not drop a mark itself: FF FE left on UTF-16LE data comes out as U+FEFF.
 * DecodeUtf8 is the one reader of UTF-8 here, so sniffing, prefix checks, escaping and folding
 * agree on what is valid.
 */
#include "sheet/sheet_text.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <cstdio>

#include "flyer/ansi.h"

namespace porchlit {
namespace {

constexpr char Invalid = '\xFF';

// The code point at text[at] and its length in bytes; length 0 when the
// bytes there are no valid UTF-8 (overlong forms and surrogates included),
// and -1 when they are a valid start cut short by the end of text.
int DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp) {
    // The cast matters where char is signed: 0xC3 would otherwise be negative and fail the range
    // tests below. The position at must be inside text, since the first byte is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b = byte(at);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    // C0 and C1 could only start overlong forms, F5 and above lie past U+10FFFF, and 80 to BF are
    // continuation bytes, so none of these may lead and they give 0.
    int length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 0)
        return 0;
    // Keeps the lead byte's payload bits: the mask is 1F for length 2, 0F for 3 and 07 for 4.
    cp = b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // Bytes already seen have passed their range test, so -1 means more input could still
        // complete the character. E2 80 at the end gives -1, while E2 41 gives 0 at once.
        if (at + i >= text.size())
            return -1;
        unsigned char c = byte(at + i);
        // The second byte's range rules out overlong forms, surrogates and
        // code points past U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (i == 1) {
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
            else if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        }
        if (c < low || c > high)
            return 0;
        // E2 80 A6 goes 2, then 0x80, then 0x2026, six bits joining at each step.
        cp = (cp << 6) | (c & 0x3F);
    }
    return length;
}

// The reverse of DecodeUtf8, without checks: the caller must not pass a surrogate or a value past
// U+10FFFF. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

bool UndefinedIn1252(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Valid UTF-8 up to the end, where a character may be cut when more follows.
bool StartIsUtf8(std::string_view text, bool complete) {
    // Any invalid sequence decides against UTF-8 at once. A cut character can only be the last
    // thing seen, so complete alone settles that case, and empty text counts as valid.
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp;
        int n = DecodeUtf8(text, at, cp);
        if (n == -1)
            return !complete;
        if (n == 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string_view EncodingName(SheetEncoding encoding) {
    switch (encoding) {
    case SheetEncoding::Utf8:
        return "UTF-8";
    case SheetEncoding::Utf16LE:
    case SheetEncoding::Utf16BE:
        return "UTF-16";
    case SheetEncoding::Windows1252:
        return "Windows-1252";
    }
    return "UTF-8";
}

SheetEncoding SniffEncoding(std::string_view start, bool complete) {
    if (start.starts_with("\xEF\xBB\xBF"))
        return SheetEncoding::Utf8;
    if (start.starts_with("\xFF\xFE"))
        return SheetEncoding::Utf16LE;
    if (start.starts_with("\xFE\xFF"))
        return SheetEncoding::Utf16BE;
    // UTF-16 is recognised by its mark alone. Pure ASCII and an empty start come out as UTF-8, and
    // one invalid sequence is enough to make the sheet Windows-1252.
    return StartIsUtf8(start, complete) ? SheetEncoding::Utf8 : SheetEncoding::Windows1252;
}

// The mark must belong to the given encoding: EF BB BF counts 3 for Utf8 and 0 for the others.
std::size_t ByteOrderMarkSize(SheetEncoding encoding, std::string_view start) {
    switch (encoding) {
    case SheetEncoding::Utf8:
        return start.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    case SheetEncoding::Utf16LE:
        return start.starts_with("\xFF\xFE") ? 2 : 0;
    case SheetEncoding::Utf16BE:
        return start.starts_with("\xFE\xFF") ? 2 : 0;
    case SheetEncoding::Windows1252:
        return 0;
    }
    return 0;
}

// Appends to utf8 and never clears it, so the caller can gather several pieces in one string.
void SheetDecoder::Decode(std::string_view bytes, std::string& utf8) {
    switch (Encoding) {
    case SheetEncoding::Windows1252:
        // Each byte is a whole character here, so nothing is carried over to the next piece.
        for (char c : bytes) {
            auto b = static_cast<unsigned char>(c);
            if (UndefinedIn1252(b))
                utf8 += Invalid;
            else
                AppendUtf8(utf8, AnsiToCodePoint(b));
        }
        return;
    case SheetEncoding::Utf8:
        // Checked cell by cell once a row is complete, so a character cut
        // between two pieces needs nothing here.
        utf8.append(bytes);
        return;
    case SheetEncoding::Utf16LE:
    case SheetEncoding::Utf16BE: {
        // The new bytes join what the last call left over, so units and surrogate pairs split
        // between pieces are read as if they had arrived together.
        Carry.append(bytes);
        const bool little = Encoding == SheetEncoding::Utf16LE;
        auto unit = [&](std::size_t i) -> char32_t {
            auto lo = static_cast<unsigned char>(Carry[i + (little ? 0 : 1)]);
            auto hi = static_cast<unsigned char>(Carry[i + (little ? 1 : 0)]);
            return static_cast<char32_t>(hi << 8 | lo);
        };
        std::size_t at = 0;
        while (at + 2 <= Carry.size()) {
            char32_t u = unit(at);
            if (u >= 0xD800 && u <= 0xDBFF) {
                // A high surrogate without its partner yet is not an error. Leaving the loop
                // before at moves keeps it in Carry for the next piece.
                if (at + 4 > Carry.size())
                    break;
                char32_t v = unit(at + 2);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    // Each half gives ten bits: D83D DE00 becomes 0x10000 + 0xF400 + 0x200, which
                    // is U+1F600.
                    AppendUtf8(utf8, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                    at += 4;
                    continue;
                }
                // Only the high surrogate is given up. The step of 2 below leaves the unit after
                // it to be read on its own, so a normal letter there is not lost.
                utf8 += Invalid;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                utf8 += Invalid;
            } else {
                AppendUtf8(utf8, u);
            }
            at += 2;
        }
        // At most three bytes stay: an odd byte, a high surrogate, or a high surrogate and half of
        // the next unit.
        Carry.erase(0, at);
        return;
    }
    }
}

void SheetDecoder::Finish(std::string& utf8) {
    if (Encoding == SheetEncoding::Utf8)
        return; // a character cut at the end stays invalid in its cell
    // Whatever is left, from one byte to three, becomes a single invalid mark. Clearing Carry
    // keeps a second call from adding another.
    if (!Carry.empty())
        utf8 += Invalid;
    Carry.clear();
}

std::size_t ValidUtf8Prefix(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t cp;
        int n = DecodeUtf8(text, at, cp);
        // Unlike in StartIsUtf8, a character cut at the end counts as invalid, which IsUtf8
        // depends on: for 61 62 C3 the result is 2.
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    return at;
}

std::string EscapeForMessage(std::string_view text) {
    std::string out;
    std::size_t shown = 0; // characters
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp;
        int n = DecodeUtf8(text, at, cp);
        std::string piece;
        char buffer[12];
        if (n <= 0) {
            // A bad byte is escaped alone and the scan resumes at the next one, so good text after
            // it still shows. The cast keeps FF from being printed as a sign-extended number.
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(text[at]));
            piece = buffer;
            n = 1;
        } else if (cp < 0x80 && IsControl(cp)) {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(cp));
            piece = buffer;
        } else if (IsControl(cp)) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(cp));
            piece = buffer;
        } else {
            piece.assign(text.substr(at, static_cast<std::size_t>(n)));
        }
        // A character copied as it is counts 1 however many bytes it has. An escape counts its
        // printed length, 4 or 6, which never equals the one or two bytes it stands for.
        std::size_t width = n > 0 && piece.size() == static_cast<std::size_t>(n) ? 1 : piece.size();
        // Tested before appending, so an escape is never split: with 198 shown, \x1B does not fit
        // and the ellipsis follows at once. Exactly 200 characters pass uncut.
        if (shown + width > MessageQuoteMax) {
            out += "\xE2\x80\xA6"; // …
            return out;
        }
        out += piece;
        shown += width;
        at += static_cast<std::size_t>(n);
    }
    return out;
}

std::string Quoted(std::string_view text) {
    return '"' + EscapeForMessage(text) + '"';
}

bool HoldsControl(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t cp;
        int n = DecodeUtf8(utf8, at, cp);
        // Reading stops at the first invalid byte, so the answer covers the whole text only when
        // IsUtf8 holds for it.
        if (n <= 0)
            return false;
        if (IsControl(cp))
            return true;
        at += static_cast<std::size_t>(n);
    }
    return false;
}

std::string FoldCase(std::string_view utf8) {
    // The C.UTF-8 locale knows the case pairs of every script, whatever the
    // process's own locale; without it only A-Z fold.
    static const locale_t Folding = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t cp;
        int n = DecodeUtf8(utf8, at, cp);
        if (n <= 0) {
            // Bytes that are not UTF-8 are copied unchanged, so names that differ only in such
            // bytes stay different.
            out += utf8[at++];
            continue;
        }
        if (cp >= 'A' && cp <= 'Z')
            cp += 'a' - 'A';
        else if (cp >= 0x80 && Folding != static_cast<locale_t>(0))
            cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), Folding));
        // One code point is replaced by one, so letters are not expanded into several. The byte
        // length may still change, and the reserve above is only a first guess.
        AppendUtf8(out, cp);
        at += static_cast<std::size_t>(n);
    }
    return out;
}

// The result is a view into text and lives no longer than the characters behind it.
std::string_view TrimBlanks(std::string_view text) {
    auto blankAt = [&](std::size_t at, bool fromEnd) -> std::size_t {
        // Bytes of the blank that ends (fromEnd) or starts at position at.
        std::string_view rest = fromEnd ? text.substr(0, at) : text.substr(at);
        // Blanks are matched as whole UTF-8 sequences, so an A0 byte that ends some other
        // character is not cut off. The last two are U+00A0 and U+202F.
        for (std::string_view blank : {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"})
            if (fromEnd ? rest.ends_with(blank) : rest.starts_with(blank))
                return blank.size();
        return 0;
    };
    std::size_t first = 0, last = text.size();
    while (std::size_t n = first < last ? blankAt(first, false) : 0)
        first += n;
    // Stops at first, so an all-blank cell gives an empty view instead of a negative length.
    while (std::size_t n = last > first ? blankAt(last, true) : 0)
        last -= n;
    return text.substr(first, last - first);
}

} // namespace porchlit
