/*
 * Compares and converts text one byte at a time by the current C locale. Bytes go through unsigned
 * char first, since tolower and toupper accept no negative value but EOF, and a byte above 127 may
 * be negative as a plain char.
 */
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace porchlit {

// DOS names, registry keys and DDE names compare without regard to case.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

inline std::string ToLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

inline std::string ToUpper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace porchlit
