#pragma once

#include <string>
#include <string_view>

namespace porchlit {

// Names that compare without regard to case (profile sections and keys, DOS
// file names, registry keys, DDE names) fold the ASCII letters only, whatever
// the locale: any other byte, a UTF-8 one included, stays as it is.

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

inline std::string ToLower(std::string text) {
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

inline std::string ToUpper(std::string text) {
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}

} // namespace porchlit
