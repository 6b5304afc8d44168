#include "flyer/profile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flyer/ascii.h"
#include "flyer/atomic_file.h"

namespace porchlit {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view ProfileTrim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view ProfileReadValue(std::string_view value) {
    value = ProfileTrim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // The value is handed out as a C string: a NUL byte in the file ends it.
    return value.substr(0, value.find('\0'));
}

// Reading trims blanks and takes off one pair of outer quotes; a value that
// would lose either is written inside quotes of its own, so it reads back
// exactly as it was written.
std::string ProfileStoredForm(std::string_view value) {
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || quoted))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

} // namespace

IniFile::IniFile(std::string text) : Data(std::move(text)) {
    Parse();
}

IniFile IniFile::Load(const std::filesystem::path& path) {
    std::string text;
    if (!ReadRegularFile(path, text))
        text.clear();
    return IniFile(std::move(text));
}

std::optional<IniFile> IniFile::LoadForUpdate(const std::filesystem::path& path) {
    std::string text;
    if (ReadRegularFile(path, text))
        return IniFile(std::move(text));
    if (errno == ENOENT)
        return IniFile();
    return std::nullopt;
}

namespace {

constexpr std::size_t NoEntry = static_cast<std::size_t>(-1);

// FNV-1a over the name as EqualsIgnoringCase compares it, its bits mixed well (the
// table below probes linearly, which punishes clustered hashes).
std::size_t NameHash(std::string_view name, std::size_t seed) {
    std::uint64_t h = 14695981039346656037ull ^ seed;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdull;
    h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53ull;
    return static_cast<std::size_t>(h ^ (h >> 33));
}

// The entry of that hash for which same(index) holds, or NoEntry.
template <typename Table, typename Same> std::size_t Lookup(const Table& t, std::size_t hash, Same&& same) {
    if (t.Slots.empty())
        return NoEntry;
    const auto h32 = static_cast<std::uint32_t>(hash);
    const std::size_t mask = t.Slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const auto& [h, entry] = t.Slots[i];
        if (entry == 0)
            return NoEntry;
        if (h == h32 && same(entry - 1))
            return entry - 1;
    }
}

// Adds index under hash unless same() finds an entry there already; true
// when it was added. A table of four billion names stops growing.
template <typename Table, typename Same> bool Add(Table& t, std::size_t hash, std::size_t index, Same&& same) {
    if (index >= 0xFFFFFFFEu)
        return false;
    if ((t.Count + 1) * 2 > t.Slots.size()) {
        auto old = std::move(t.Slots);
        t.Slots.assign(old.empty() ? 16 : old.size() * 2, {0, 0});
        const std::size_t mask = t.Slots.size() - 1;
        for (const auto& [h, entry] : old) {
            if (entry == 0)
                continue;
            // The stored hash is the low half; it still picks the same start.
            std::size_t i = h & mask;
            while (t.Slots[i].second != 0)
                i = (i + 1) & mask;
            t.Slots[i] = {h, entry};
        }
    }
    const auto h32 = static_cast<std::uint32_t>(hash);
    const std::size_t mask = t.Slots.size() - 1;
    std::size_t i = hash & mask;
    for (; t.Slots[i].second != 0; i = (i + 1) & mask)
        if (t.Slots[i].first == h32 && same(t.Slots[i].second - 1))
            return false;
    t.Slots[i] = {h32, static_cast<std::uint32_t>(index + 1)};
    ++t.Count;
    return true;
}

} // namespace

void IniFile::Parse() {
    Sections.clear();
    Keys.clear();
    SectionNames = {};
    KeyNames = {};
    LastLineBlank = false;
    std::size_t current = NoEntry; // the kept section the lines belong to
    const std::size_t size = Data.size();
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && Data[end] != '\r' && Data[end] != '\n')
            ++end;
        Line l;
        l.End = end;
        if (end < size && Data[end] == '\r' && end + 1 < size && Data[end + 1] == '\n')
            l.Next = end + 2;
        else
            l.Next = end < size ? end + 1 : end;

        const std::string_view text(Data.data() + at, end - at);
        const std::string_view body = ProfileTrim(text);
        const std::size_t bodyAt = at + static_cast<std::size_t>(body.data() - text.data());
        const auto place = [&](std::string_view part, std::size_t& b, std::size_t& e) {
            b = static_cast<std::size_t>(part.data() - Data.data());
            e = b + part.size();
        };
        at = l.Next;
        LastLineBlank = body.empty();
        if (body.empty() || body.front() == ';')
            continue;
        if (body.front() == '[') {
            const std::size_t close = body.find(']');
            if (close == std::string_view::npos)
                continue;
            const std::string_view name = ProfileTrim(body.substr(1, close - 1));
            place(name, l.NameBegin, l.NameEnd);
            const auto same = [&](std::size_t i) { return EqualsIgnoringCase(NameOf(Sections[i].Header), name); };
            if (!Add(SectionNames, NameHash(name, 0), Sections.size(), same)) {
                current = NoEntry; // a later section of a name already seen is never found
                continue;
            }
            current = Sections.size();
            Sections.push_back({l, l});
            continue;
        }

        const std::size_t eq = body.find('=');
        if (eq == std::string_view::npos) {
            place(body, l.NameBegin, l.NameEnd);
        } else {
            place(ProfileTrim(body.substr(0, eq)), l.NameBegin, l.NameEnd);
            const std::string_view value = ProfileTrim(body.substr(eq + 1));
            if (value.empty()) {
                l.ValueBegin = l.ValueEnd = bodyAt + eq + 1;
            } else {
                place(value, l.ValueBegin, l.ValueEnd);
            }
            l.HasValue = true;
        }
        if (current == NoEntry)
            continue; // before any section, or in one that is never found
        l.Section = current;
        Sections[current].LastKey = l;
        const std::string_view name = NameOf(l);
        const auto same = [&](std::size_t i) {
            return Keys[i].Section == current && EqualsIgnoringCase(NameOf(Keys[i]), name);
        };
        if (Add(KeyNames, NameHash(name, current + 1), Keys.size(), same))
            Keys.push_back(l);
    }
}

const IniFile::SectionInfo* IniFile::FindSection(std::string_view section) const {
    section = ProfileTrim(section);
    const std::size_t i = Lookup(SectionNames, NameHash(section, 0), [&](std::size_t s) {
        return EqualsIgnoringCase(NameOf(Sections[s].Header), section);
    });
    return i == NoEntry ? nullptr : &Sections[i];
}

const IniFile::Line* IniFile::FindKey(const SectionInfo& s, std::string_view key) const {
    key = ProfileTrim(key);
    const std::size_t section = static_cast<std::size_t>(&s - Sections.data());
    const std::size_t i = Lookup(KeyNames, NameHash(key, section + 1), [&](std::size_t k) {
        return Keys[k].Section == section && EqualsIgnoringCase(NameOf(Keys[k]), key);
    });
    return i == NoEntry ? nullptr : &Keys[i];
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
    const auto found = Find(section, key);
    if (size == 0)
        return {};
    const std::string_view value = found ? ProfileReadValue(*found) : def.substr(0, def.find('\0'));
    return std::string(value.substr(0, size - 1));
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    // A line break in a value would start a line of its own, so a value ends at it.
    const std::string stored = ProfileStoredForm(value.substr(0, value.find_first_of("\r\n")));
    value = stored;
    section = ProfileTrim(section);
    key = ProfileTrim(key);

    const SectionInfo* s = FindSection(section);
    if (!s) {
        std::string add;
        if (!Data.empty()) {
            if (Data.back() != '\n' && Data.back() != '\r')
                add += "\r\n";
            if (!LastLineBlank)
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
    const Line& prev = s->LastKey;
    std::string add;
    if (prev.Next == prev.End)
        add += "\r\n"; // the last line of the file had no line end
    add.append(key).append("=").append(value).append("\r\n");
    Data.insert(prev.Next, add);
    Parse();
}

WriteResult IniFile::Save(const std::filesystem::path& path) const {
    return ReplaceFileAtomically(path, Data);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::size_t size, const std::filesystem::path& path) {
    return IniFile::Load(path).GetString(section, key, def, size);
}

WriteResult WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                                      const std::filesystem::path& path) {
    if (WriteResult usable = ReplaceableTarget(path); !usable)
        return usable;
    std::optional<IniFile> ini = IniFile::LoadForUpdate(path);
    if (!ini)
        return WriteResult::Failure(errno);
    ini->SetString(section, key, value);
    return ini->Save(path);
}

} // namespace porchlit
