#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace porchlit {

enum class SheetEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// "UTF-8", "UTF-16", "Windows-1252".
std::string_view EncodingName(SheetEncoding encoding);

// The encoding of a sheet that starts with these bytes (at most the first
// 64 KiB): a byte-order mark, else valid UTF-8, else Windows-1252. complete
// says whether the bytes are the whole sheet, so that a character cut at the
// end of a partial start still counts as valid.
SheetEncoding SniffEncoding(std::string_view start, bool complete);

// Size of the byte-order mark the sheet starts with for that encoding, if any.
std::size_t ByteOrderMarkSize(SheetEncoding encoding, std::string_view start);

// Turns a sheet's bytes, piece by piece, into UTF-8. A byte sequence that is
// not valid in the encoding (and the five bytes Windows-1252 leaves
// undefined) comes out as the byte 0xFF, which no UTF-8 text holds, so the
// row that holds it can be told bad. UTF-8 passes as it is and is checked
// row by row; a UTF-16 character cut between two pieces waits for the next.
class SheetDecoder {
public:
    explicit SheetDecoder(SheetEncoding encoding) : Encoding(encoding) {}

    void Decode(std::string_view bytes, std::string& utf8);
    // The end of the sheet: a character left cut is invalid.
    void Finish(std::string& utf8);

private:
    SheetEncoding Encoding;
    std::string Carry; // bytes of a character not yet complete
};

// Length of the valid UTF-8 prefix of text.
std::size_t ValidUtf8Prefix(std::string_view text);
inline bool IsUtf8(std::string_view text) {
    return ValidUtf8Prefix(text) == text.size();
}

// A cell as a message shows it: control characters and bytes that are not
// UTF-8 escaped (\x1B, \u0085), and cut at MessageQuoteMax characters with
// an ellipsis.
inline constexpr std::size_t MessageQuoteMax = 200;
std::string EscapeForMessage(std::string_view text);
// The same in double quotes.
std::string Quoted(std::string_view text);

// Whether the text holds a C0 or C1 control character or DEL.
bool HoldsControl(std::string_view utf8);

// The text with letter case folded (every script the C library knows), for
// comparing names as a file system that ignores case would.
std::string FoldCase(std::string_view utf8);

// Blanks at the ends of a cell: spaces, tabs and no-break spaces.
std::string_view TrimBlanks(std::string_view text);

} // namespace porchlit
