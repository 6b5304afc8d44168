/*
 * Converts text between record bytes and QString one character at a time over the core's byte
 * table. The way back stops at the first character without a byte, and the fit test is that same
 * conversion with its text thrown away.
 */
#include "render/ansi_text.h"

namespace porchlit {

QString FromAnsi(std::string_view bytes, std::uint8_t charSet) {
    // Every Windows-1252 character lies in the Basic Multilingual Plane: one
    // UTF-16 unit per byte.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        *out++ = QChar(charSet == 2 ? char16_t(b) : static_cast<char16_t>(AnsiToCodePoint(b)));
    }
    return text;
}

AnsiConversion ToAnsi(const QString& text) {
    AnsiConversion result;
    result.Text.reserve(static_cast<std::size_t>(text.size()));
    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    for (const QChar* at = begin; at != end; ++at) {
        char32_t c = at->unicode();
        // A surrogate pair counts as one character: U+1F600 arrives as D83D DE00 and is looked up
        // whole. The extra step past its low half keeps that from being read next as an unpaired
        // surrogate.
        if (at->isHighSurrogate() && at + 1 != end && at[1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(*at, at[1]);
            ++at;
        } else if (at->isSurrogate()) {
            c = 0xFFFD;
        }
        const std::optional<std::uint8_t> b = CodePointToAnsi(c);
        if (!b) {
            result.Ok = false;
            result.ErrorCodePoint = c;
            result.ErrorOffset = result.Text.size();
            return result;
        }
        result.Text.push_back(static_cast<char>(*b));
    }
    return result;
}

bool FitsAnsi(const QString& text) {
    return ToAnsi(text).Ok;
}

} // namespace porchlit
