#include "setup/owner_ini.h"

#include "setup/atomic_write.h"
#include "setup/text.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace porchlit {

namespace {

// U+0080 to U+009F of Windows-1252; 0 where the code page has no character.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                               0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of a UTF-8 text; a byte that starts no valid sequence
// stands for itself as a Latin-1 character.
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int more = b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : 0;
        char32_t c = b & (0x3F >> more);
        bool valid = more > 0 && i + static_cast<std::size_t>(more) < text.size() + 1;
        for (int k = 1; valid && k <= more; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                valid = false;
            else
                c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (b < 0x80 || !valid) {
            out.push_back(b);
            ++i;
        } else {
            out.push_back(c);
            i += static_cast<std::size_t>(more) + 1;
        }
    }
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reading takes blanks and one pair of outer quotes off; a value that would
// lose either goes into quotes of its own.
std::string StoredForm(std::string_view value) {
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || quoted))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

std::string ReadValue(std::string_view value) {
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, value.find('\0')));
}

struct Line {
    std::size_t Begin = 0, End = 0, Next = 0; // the text, its end, the next line's start
};

// Where [Owner] and its two keys lie in the file's bytes.
struct OwnerPlace {
    bool Section = false;
    bool LastBlank = true;             // the file's last line is blank (or there is none)
    Line After;                        // the section's last key line, or its header
    std::optional<std::size_t> Key[2]; // where Name / Company lines start (their key)
    std::size_t KeyEnd[2] = {0, 0};    // and end
    std::string Value[2];
};

OwnerPlace Locate(const std::string& data) {
    static const char* const names[2] = {"Name", "Company"};
    OwnerPlace place;
    bool inOwner = false, seen = false;
    for (std::size_t at = 0; at < data.size();) {
        Line l;
        l.Begin = at;
        l.End = data.find_first_of("\r\n", at);
        if (l.End == std::string::npos)
            l.End = data.size();
        l.Next = l.End < data.size() && data[l.End] == '\r' && l.End + 1 < data.size() && data[l.End + 1] == '\n'
                     ? l.End + 2
                     : std::min(l.End + 1, data.size());
        at = l.Next;
        const std::string_view text(data.data() + l.Begin, l.End - l.Begin);
        const std::string_view body = Trim(text);
        place.LastBlank = body.empty();
        if (body.empty() || body.front() == ';')
            continue;
        if (body.front() == '[') {
            const std::size_t close = body.find(']');
            if (close == std::string_view::npos)
                continue;
            // Only the first section of the name is read, by the program too.
            inOwner = !seen && EqualsIgnoringCase(Trim(body.substr(1, close - 1)), "Owner");
            if (inOwner) {
                seen = place.Section = true;
                place.After = l;
            }
            continue;
        }
        if (!inOwner)
            continue;
        place.After = l;
        const std::size_t eq = body.find('=');
        const std::string_view key = Trim(body.substr(0, eq));
        for (int k = 0; k < 2; ++k) {
            if (!place.Key[k] && EqualsIgnoringCase(key, names[k]) && eq != std::string_view::npos) {
                place.Key[k] = l.Begin + static_cast<std::size_t>(body.data() - text.data());
                place.KeyEnd[k] = l.End;
                place.Value[k] = ReadValue(body.substr(eq + 1));
            }
        }
    }
    return place;
}

} // namespace

std::string Utf8ToAnsi(const std::string& text) {
    std::string out;
    for (char32_t c : CodePoints(text)) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (High[i] != 0 && High[i] == c)
                mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

std::string AnsiToUtf8(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        const char32_t c = b >= 0x80 && b < 0xA0 ? (High[b - 0x80] ? High[b - 0x80] : U'?') : b;
        AppendUtf8(out, c);
    }
    return out;
}

std::string FirstCharacters(const std::string& text, std::size_t limit) {
    std::string out;
    std::size_t n = 0;
    for (char32_t c : CodePoints(text)) {
        if (n++ == limit)
            break;
        AppendUtf8(out, c);
    }
    return out;
}

OwnerValues ReadOwnerValues(const std::filesystem::path& ini) {
    std::string data;
    if (!ReadRegularFile(ini, data))
        return {};
    const OwnerPlace place = Locate(data);
    OwnerValues values;
    if (place.Key[0])
        values.Name = AnsiToUtf8(place.Value[0]);
    if (place.Key[1])
        values.Company = AnsiToUtf8(place.Value[1]);
    return values;
}

bool WriteOwnerValues(const std::filesystem::path& ini, const std::string& name, const std::string& company) {
    std::string data;
    if (!ReadRegularFile(ini, data)) {
        if (errno != ENOENT)
            return false; // never replace what could not be read
        data.clear();
    } else if (::access(ini.c_str(), W_OK) != 0) {
        return false; // a file the user may not write keeps its bytes
    }
    const std::string values[2] = {StoredForm(Utf8ToAnsi(FirstCharacters(name, OwnerNameLimit))),
                                   StoredForm(Utf8ToAnsi(FirstCharacters(company, OwnerCompanyLimit)))};
    static const char* const names[2] = {"Name", "Company"};
    const OwnerPlace place = Locate(data);
    if (!place.Section) {
        if (!data.empty() && data.back() != '\n' && data.back() != '\r')
            data += "\r\n";
        if (!place.LastBlank)
            data += "\r\n"; // a blank line before the new section
        data += "[Owner]\r\nName=" + values[0] + "\r\nCompany=" + values[1] + "\r\n";
    } else {
        // Keys missing from the section go after its last line, in order.
        std::string added;
        for (int k = 0; k < 2; ++k)
            if (!place.Key[k])
                added += std::string(names[k]) + "=" + values[k] + "\r\n";
        if (!added.empty()) {
            if (place.After.Next == place.After.End)
                added.insert(0, "\r\n"); // the file's last line had no line end
            data.insert(place.After.Next, added);
        }
        // Existing keys keep their spelling. The later line is changed
        // first, so the earlier one stays where it was found.
        int order[2] = {0, 1};
        if (place.Key[0] && place.Key[1] && *place.Key[0] < *place.Key[1])
            std::swap(order[0], order[1]);
        for (int k : order) {
            if (!place.Key[k])
                continue;
            std::size_t value = data.find('=', *place.Key[k]) + 1;
            while (value < place.KeyEnd[k] && IsBlank(data[value]))
                ++value; // the blanks after '=' are the file's spelling
            data.replace(value, place.KeyEnd[k] - value, values[k]);
        }
    }
    return ReplaceFile(ini, data, 0644);
}

std::string AccountFullName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    std::string gecos = found->pw_gecos;
    return gecos.substr(0, gecos.find(','));
}

} // namespace porchlit
