#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flyer/write_result.h"

namespace porchlit {

// An initialization file held in memory: parsed once, looked up many times,
// edited and saved once. Lookups follow the Windows profile rules: section
// and key names compare without regard to case, blanks around names and
// values do not count, one pair of matching outer quotes is removed from a
// value, the first matching section and key win, ';' lines are comments.
// Edits touch only the line of the key they set (or add lines), so every
// other byte of the file stays as it was.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string text);

    // Reads the file; a missing or unreadable file gives an empty one.
    static IniFile Load(const std::filesystem::path& path);

    // For an update: a missing file gives an empty one, but a file that
    // exists and cannot be read gives nothing, so it is never overwritten
    // with a file that lost its other sections.
    static std::optional<IniFile> LoadForUpdate(const std::filesystem::path& path);

    // The value of section/key, or nothing when the section or the key is
    // absent. A key written without '=' has no value.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // GetPrivateProfileString: the value, else the default, cut to size - 1
    // characters (nothing at all for size 0). A NUL byte ends a value.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def, std::size_t size) const;

    // WritePrivateProfileString: replaces the key's line in place, or adds
    // the key at the end of its section, or adds the section at the end of
    // the file. A value is one line: it ends at its first CR or LF. A value
    // that reading would trim or unquote is written inside double quotes.
    void SetString(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes as they are now.
    const std::string& Text() const { return Data; }

    // Writes the file atomically (temporary beside it, fsync, rename); a
    // symbolic link keeps pointing at the file. On failure the old file is
    // left as it was and the result says why.
    WriteResult Save(const std::filesystem::path& path) const;

private:
    // A section header or a key line.
    struct Line {
        std::size_t End = 0, Next = 0;            // the text ends at End; the next line starts at Next
        std::size_t NameBegin = 0, NameEnd = 0;   // section name or key, trimmed
        std::size_t ValueBegin = 0, ValueEnd = 0; // value, trimmed
        std::size_t Section = 0;                  // a key's section
        bool HasValue = false;
    };
    struct SectionInfo {
        Line Header;
        Line LastKey; // the section's last key line of any name, or its header: new keys go after it
    };
    // Open addressing: each slot holds the low half of a name's hash and
    // the index + 1 of its entry (0: empty).
    struct NameTable {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> Slots;
        std::size_t Count = 0;
    };

    void Parse();
    const SectionInfo* FindSection(std::string_view section) const;
    const Line* FindKey(const SectionInfo& s, std::string_view key) const;
    std::string_view NameOf(const Line& l) const { return {Data.data() + l.NameBegin, l.NameEnd - l.NameBegin}; }
    std::string_view ValueOf(const Line& l) const { return {Data.data() + l.ValueBegin, l.ValueEnd - l.ValueBegin}; }

    std::string Data;
    // Only what can be found is kept: the first section of each name and
    // the first key of each name in it, since a later one never wins. So a
    // file of millions of lines costs what its distinct names cost.
    std::vector<SectionInfo> Sections;
    std::vector<Line> Keys;
    NameTable SectionNames, KeyNames;
    bool LastLineBlank = false;
};

// One-shot forms for single keys; each reads (and writes) the whole file.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::size_t size, const std::filesystem::path& path);
WriteResult WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                                      const std::filesystem::path& path);

} // namespace porchlit
