#include "setup/owner_ini.h"

#include "flyer/ansi.h"
#include "flyer/atomic_file.h"
#include "flyer/profile.h"
#include "flyer/settings.h"
#include "setup/installed_files.h"
#include "setup/text.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

namespace porchlit {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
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
        const std::string_view body = ProfileTrim(text);
        place.LastBlank = body.empty();
        if (body.empty() || body.front() == ';')
            continue;
        if (body.front() == '[') {
            const std::size_t close = body.find(']');
            if (close == std::string_view::npos)
                continue;
            // Only the first section of the name is read, by the program too.
            inOwner = !seen && EqualsIgnoringCase(ProfileTrim(body.substr(1, close - 1)), "Owner");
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
        const std::string_view key = ProfileTrim(body.substr(0, eq));
        for (int k = 0; k < 2; ++k) {
            if (!place.Key[k] && EqualsIgnoringCase(key, names[k]) && eq != std::string_view::npos) {
                place.Key[k] = l.Begin + static_cast<std::size_t>(body.data() - text.data());
                place.KeyEnd[k] = l.End;
                place.Value[k] = ProfileReadValue(body.substr(eq + 1));
            }
        }
    }
    return place;
}

} // namespace

std::string FirstCharacters(const std::string& text, std::size_t limit) {
    // A character starts at every byte that is no UTF-8 continuation byte.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit)
            return text.substr(0, i);
    return text;
}

bool FitsCodePage(const std::string& text) {
    return Utf8ToAnsi(text).Ok;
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
    // The prompts take only what the code page holds; anything else is not
    // stored rather than changed.
    const AnsiConversion ansi[2] = {Utf8ToAnsi(FirstCharacters(name, OwnerNameMax)),
                                    Utf8ToAnsi(FirstCharacters(company, OwnerCompanyMax))};
    if (!ansi[0].Ok || !ansi[1].Ok) {
        errno = EILSEQ;
        return false;
    }
    const std::string values[2] = {ProfileStoredForm(ansi[0].Text), ProfileStoredForm(ansi[1].Text)};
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
    return WriteInstalledFile(ini, data).Ok;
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
