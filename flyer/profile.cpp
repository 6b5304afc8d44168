#include "flyer/profile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flyer/atomic_file.h"

namespace porchlit {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Reading trims blanks and takes off one pair of outer quotes; a value that
// would lose either is written inside quotes of its own, so it reads back
// exactly as it was written.
std::string StoredForm(std::string_view value) {
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || quoted))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads a whole regular file. errno tells why it could not.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace

IniFile::IniFile(std::string text) : Data(std::move(text)) {
    Parse();
}

IniFile IniFile::Load(const std::filesystem::path& path) {
    std::string text;
    if (!ReadWholeFile(path, text))
        text.clear();
    return IniFile(std::move(text));
}

std::optional<IniFile> IniFile::LoadForUpdate(const std::filesystem::path& path) {
    std::string text;
    if (ReadWholeFile(path, text))
        return IniFile(std::move(text));
    if (errno == ENOENT)
        return IniFile();
    return std::nullopt;
}

void IniFile::Parse() {
    Lines.clear();
    Sections.clear();
    const std::size_t size = Data.size();
    std::size_t at = 0;
    while (at < size) {
        Line l;
        l.Begin = at;
        std::size_t end = at;
        while (end < size && Data[end] != '\r' && Data[end] != '\n')
            ++end;
        l.End = end;
        if (end < size && Data[end] == '\r' && end + 1 < size && Data[end + 1] == '\n')
            l.Next = end + 2;
        else
            l.Next = end < size ? end + 1 : end;

        const std::string_view text(Data.data() + l.Begin, l.End - l.Begin);
        const std::string_view body = Trim(text);
        const std::size_t bodyAt = l.Begin + static_cast<std::size_t>(body.data() - text.data());
        const auto place = [&](std::string_view part, std::size_t& b, std::size_t& e) {
            b = static_cast<std::size_t>(part.data() - Data.data());
            e = b + part.size();
        };
        if (body.empty()) {
            l.Type = Line::Blank;
        } else if (body.front() == ';') {
            l.Type = Line::Other;
        } else if (body.front() == '[') {
            const std::size_t close = body.find(']');
            if (close != std::string_view::npos) {
                l.Type = Line::Section;
                place(Trim(body.substr(1, close - 1)), l.NameBegin, l.NameEnd);
            }
        } else {
            l.Type = Line::Key;
            const std::size_t eq = body.find('=');
            if (eq == std::string_view::npos) {
                place(body, l.NameBegin, l.NameEnd);
            } else {
                place(Trim(body.substr(0, eq)), l.NameBegin, l.NameEnd);
                const std::string_view value = Trim(body.substr(eq + 1));
                if (value.empty()) {
                    l.ValueBegin = l.ValueEnd = bodyAt + eq + 1;
                } else {
                    place(value, l.ValueBegin, l.ValueEnd);
                }
                l.HasValue = true;
            }
        }
        if (l.Type == Line::Section) {
            if (!Sections.empty())
                Sections.back().EndLine = Lines.size();
            Sections.push_back({Lines.size(), Lines.size() + 1, Lines.size() + 1});
        }
        Lines.push_back(l);
        at = l.Next;
    }
    if (!Sections.empty())
        Sections.back().EndLine = Lines.size();
}

const IniFile::SectionInfo* IniFile::FindSection(std::string_view section) const {
    section = Trim(section);
    for (const SectionInfo& s : Sections)
        if (SameName(NameOf(Lines[s.Header]), section))
            return &s;
    return nullptr;
}

const IniFile::Line* IniFile::FindKey(const SectionInfo& s, std::string_view key) const {
    key = Trim(key);
    for (std::size_t i = s.FirstLine; i < s.EndLine; ++i)
        if (Lines[i].Type == Line::Key && SameName(NameOf(Lines[i]), key))
            return &Lines[i];
    return nullptr;
}

std::optional<std::string_view> IniFile::Find(std::string_view section, std::string_view key) const {
    const SectionInfo* s = FindSection(section);
    if (!s)
        return std::nullopt;
    const Line* l = FindKey(*s, key);
    if (!l || !l->HasValue)
        return std::nullopt;
    return ValueOf(*l);
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                               std::size_t size) const {
    std::string_view value = def;
    if (const auto found = Find(section, key)) {
        value = *found;
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    if (size == 0)
        return {};
    // The value is handed out as a C string: a NUL byte in the file ends it.
    value = value.substr(0, value.find('\0'));
    return std::string(value.substr(0, size - 1));
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    // A line break in a value would start a line of its own, so a value ends at it.
    const std::string stored = StoredForm(value.substr(0, value.find_first_of("\r\n")));
    value = stored;
    section = Trim(section);
    key = Trim(key);

    const SectionInfo* s = FindSection(section);
    if (!s) {
        std::string add;
        if (!Data.empty()) {
            if (Data.back() != '\n' && Data.back() != '\r')
                add += "\r\n";
            if (Lines.back().Type != Line::Blank)
                add += "\r\n";
        }
        add.append("[").append(section).append("]\r\n");
        add.append(key).append("=").append(value).append("\r\n");
        Data += add;
        Parse();
        return;
    }

    if (const Line* l = FindKey(*s, key)) {
        if (l->HasValue && ValueOf(*l) == value)
            return; // nothing to change; the line keeps its spelling
        std::string line(NameOf(*l));
        line.append("=").append(value);
        Data.replace(l->NameBegin, l->End - l->NameBegin, line);
        Parse();
        return;
    }

    // After the section's last key, or right after its header.
    std::size_t after = s->Header;
    for (std::size_t i = s->FirstLine; i < s->EndLine; ++i)
        if (Lines[i].Type == Line::Key)
            after = i;
    const Line& prev = Lines[after];
    std::string add;
    if (prev.Next == prev.End)
        add += "\r\n"; // the last line of the file had no line end
    add.append(key).append("=").append(value).append("\r\n");
    Data.insert(prev.Next, add);
    Parse();
}

bool IniFile::Save(const std::filesystem::path& path) const {
    return ReplaceFileAtomically(path, Data);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::size_t size, const std::filesystem::path& path) {
    return IniFile::Load(path).GetString(section, key, def, size);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& path) {
    std::optional<IniFile> ini = IniFile::LoadForUpdate(path);
    if (!ini)
        return false;
    ini->SetString(section, key, value);
    return ini->Save(path);
}

} // namespace porchlit
