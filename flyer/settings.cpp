/*
 * Moves settings between a FlyerRecord and an INI file, and keeps the owner's details and the last
 * used folder in such a file too. Reading goes through IniFile::Load, so a file that cannot be
 * read simply yields defaults. Saving loads the file for update, sets single keys in memory and
 * then replaces the file, which preserves content it does not know; if the load fails, nothing is
 * written. Defaults are held in the same text form as stored values, so both take one parsing
 * path. SettingsPath picks between a file beside the program and one in the user's configuration
 * folder.
 */
#include "flyer/settings.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "flyer/ansi.h"
#include "flyer/atomic_file.h"
#include "flyer/profile.h"

namespace porchlit {
namespace {

constexpr std::string_view FileName = "PORCHLIT.INI";
constexpr std::size_t ScratchSize = 256; // font and flag values are read through it

// What Save Ini File writes for a font: face, size, style and colour.
std::string FontValue(const FontSpec& f) {
    std::string value(Text(f.FaceName));
    value.append(",").append(std::to_string(f.PointSize));
    // Written as signed numbers, so a Style of 0xFFFF is stored as -1. ReadInteger wraps, and the
    // low 16 bits of -1 are 0xFFFF again; Color makes the same round trip in 32 bits.
    value.append(",").append(std::to_string(static_cast<std::int16_t>(f.Style)));
    value.append(",").append(std::to_string(static_cast<std::int32_t>(f.Color)));
    return value;
}

// What Save Ini File writes for a key's field. Only exactly 1 is "yes" for
// the loan flags, any value but 0 for the include flags.
std::string StoredValue(const FlyerRecord& record, const SettingsKey& key) {
    const FieldInfo& f = RecordFields()[key.Field];
    if (f.Kind == FieldKind::Flag) {
        const std::uint16_t flag = FieldFlag(record, f);
        return (f.Group == FieldGroup::Loan ? flag == 1 : flag != 0) ? "yes" : "no";
    }
    return key.LineBreaks ? EncodeLineBreaks(FieldText(record, f)) : std::string(FieldText(record, f));
}

// A key the file does not have reads as the built-in default would be stored.
struct StoredDefaults {
    std::array<std::string, FontSlotCount> Fonts;
    // Runs parallel to SettingsKeys(): entry i is the default of key i, and ReadSettings relies on
    // that order.
    std::vector<std::string> Keys;
};

const StoredDefaults& Defaults() {
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it.
    static const StoredDefaults defaults = [] {
        const FlyerRecord r = BuiltinDefaults();
        StoredDefaults d;
        for (int slot = 0; slot < FontSlotCount; ++slot)
            d.Fonts[slot] = FontValue(r.Fonts[slot]);
        for (const SettingsKey& k : SettingsKeys())
            d.Keys.push_back(StoredValue(r, k));
        return d;
    }();
    return defaults;
}

// Reads a decimal integer the way atol does: leading white space and one
// sign allowed, stops at the first non-digit, 0 without digits. Wraps modulo
// 2^32, so its low 16 or 32 bits are those of the number written.
std::uint32_t ReadInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Unsigned arithmetic makes overflow wrap instead of being undefined. With "70000" a caller
    // that keeps 16 bits gets 70000 - 65536 = 4464.
    std::uint32_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10u + static_cast<std::uint32_t>(s[i] - '0');
    return negative ? 0u - v : v;
}

// Two levels of fallback apply. def stands in only when the key has no value in the file; a value
// that is there but short gets the fixed fallbacks below for its missing items. "Fonts" key text
// "Courier,12" thus gives size 12, style 0 and colour 0, whatever def says.
void ReadFont(const IniFile& ini, std::string_view key, std::string_view def, FontSpec& font) {
    const std::string value = ini.GetString("Fonts", key, def, ScratchSize);
    std::array<std::string_view, 4> items{};
    std::size_t count = 0;
    std::string_view rest = value;
    while (!rest.empty() && count < items.size()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // Empty items are skipped rather than counted, so "Arial,,12" has 12 as its second item
        // and therefore as its size. Items after the fourth are ignored.
        if (!item.empty())
            items[count++] = item;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    SetText(font.FaceName, count > 0 ? items[0] : "Arial");
    font.PointSize = count > 1 ? static_cast<std::int16_t>(ReadInteger(items[1]) & 0xFFFF) : 20;
    font.Style = count > 2 ? static_cast<std::uint16_t>(ReadInteger(items[2]) & 0xFFFF) : 0;
    font.Color = count > 3 ? ReadInteger(items[3]) : 0;
    font.CharSet = 0;
}

std::uint16_t ReadFlag(const IniFile& ini, std::string_view section, std::string_view key, std::string_view def) {
    const std::string value = ini.GetString(section, key, def, ScratchSize);
    // Only "no" in any case clears a flag; an empty value or any other word sets it. OR with 0x20
    // folds ASCII capitals: 'N' is 0x4E and becomes 0x6E, 'n'.
    const bool no = value.size() == 2 && (value[0] | 0x20) == 'n' && (value[1] | 0x20) == 'o';
    return no ? 0 : 1;
}

} // namespace

// Linux keeps a link to the running executable at this path. An empty result means it could not be
// read, and the callers below accept that.
std::filesystem::path ProgramDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// For a program in /usr/bin this looks in /usr/share/porchlit. The help file is the test: without
// it, or on an error, the result is empty and the program counts as not installed from a package.
std::filesystem::path PackageDataDir(const std::filesystem::path& programDir) {
    if (programDir.empty())
        return {};
    const std::filesystem::path data = programDir.parent_path() / "share" / "porchlit";
    std::error_code ec;
    return std::filesystem::is_regular_file(data / "porchlit.hlp", ec) ? data : std::filesystem::path();
}

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        // getpwuid returns null when the user has no account entry, and its result lives in
        // storage that later calls may overwrite, so the path is copied out before returning.
        const passwd* account = ::getpwuid(::getuid());
        home = account ? account->pw_dir : nullptr;
    }
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::filesystem::path BaseFolder(const char* value, const std::filesystem::path& home, std::string_view fallback) {
    // A relative or empty value is ignored in favour of the fallback under home.
    if (value && value[0] == '/')
        return value;
    if (home.empty())
        return {};
    return home / fallback;
}

// An installed program keeps its file per user, for example in .config/porchlit under the home
// folder; otherwise the file lies beside the program. With an empty programDir the result is the
// bare file name, relative to the current directory.
std::filesystem::path SettingsPath(const std::filesystem::path& programDir, const char* xdgConfigHome,
                                   const char* home) {
    if (PackageDataDir(programDir).empty())
        return programDir / FileName;
    const std::filesystem::path config = BaseFolder(xdgConfigHome, home ? home : "", ".config");
    if (config.empty())
        return programDir / FileName; // no home to keep it in
    return config / "porchlit" / FileName;
}

std::filesystem::path SettingsPath() {
    // The temporary path from HomeFolder() lives until the end of this full expression, so its
    // c_str() stays valid throughout the call.
    return SettingsPath(ProgramDir(), std::getenv("XDG_CONFIG_HOME"), HomeFolder().c_str());
}

WriteResult MakeSettingsFolder(const std::filesystem::path& settingsFile) {
    const std::filesystem::path folder = settingsFile.parent_path();
    if (folder.empty())
        return WriteResult::Success();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return WriteResult::Success();
    // Missing folders from the top down; mkdir itself refuses a name that is
    // taken by anything but a folder.
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        // EEXIST is expected for the upper folders that are already there. New ones are open to
        // their owner only.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return WriteResult::Failure(errno);
    }
    // mkdir reports EEXIST for a plain file too, so a last part taken by one is caught here.
    if (!std::filesystem::is_directory(folder, ec))
        return WriteResult::Failure(ENOTDIR);
    return WriteResult::Success();
}

void ReadSettings(FlyerRecord& record) {
    ReadSettings(record, SettingsPath());
}

void ReadSettings(FlyerRecord& record, const std::filesystem::path& path) {
    ReadSettings(record, IniFile::Load(path));
}

void ReadSettings(FlyerRecord& record, const IniFile& ini) {
    // Every text and flag starts from zero bytes; the fonts are set whole below.
    record = FlyerRecord{};
    const StoredDefaults& defaults = Defaults();
    for (int slot = 0; slot < FontSlotCount; ++slot)
        ReadFont(ini, FontSlots()[slot].Key, defaults.Fonts[slot], record.Fonts[slot]);

    const std::span<const SettingsKey> keys = SettingsKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SettingsKey& k = keys[i];
        const FieldInfo& f = RecordFields()[k.Field];
        if (f.Kind == FieldKind::Flag) {
            FieldFlag(record, f) = ReadFlag(ini, k.Section, k.Key, defaults.Keys[i]);
            continue;
        }
        // GetString cuts to Width - 1 characters, leaving room for the NUL. Decoding swaps
        // characters one for one, so cutting first is enough to make the decoded text fit.
        std::string text = ini.GetString(k.Section, k.Key, defaults.Keys[i], f.Width);
        SetFieldText(record, f, k.LineBreaks ? DecodeLineBreaks(text) : text);
    }
}

WriteResult WriteSettings(const FlyerRecord& record) {
    return WriteSettings(record, SettingsPath());
}

WriteResult WriteSettings(const FlyerRecord& record, const std::filesystem::path& path) {
    if (WriteResult usable = ReplaceableTarget(path); !usable)
        return usable; // a FIFO is not even read
    std::optional<IniFile> ini = IniFile::LoadForUpdate(path);
    // errno still belongs to the failed read; a call placed in between could overwrite it.
    if (!ini)
        return WriteResult::Failure(errno);
    WriteSettings(record, *ini);
    return ini->Save(path);
}

void WriteSettings(const FlyerRecord& record, IniFile& ini) {
    for (int slot = 0; slot < FontSlotCount; ++slot)
        ini.SetString("Fonts", FontSlots()[slot].Key, FontValue(record.Fonts[slot]));
    // Keys without Stored are read by ReadSettings but not written back.
    for (const SettingsKey& k : SettingsKeys())
        if (k.Stored)
            ini.SetString(k.Section, k.Key, StoredValue(record, k));
}

// Works in place because a backslash and the character after it, whichever that is, become CR and
// LF: the length does not change.
void DecodeLineBreaks(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p != '\\')
            continue;
        *p = '\r';
        // A backslash at the very end becomes a lone CR. Going on would overwrite the terminating
        // NUL.
        if (p[1] == '\0')
            break;
        *++p = '\n';
    }
}

std::string DecodeLineBreaks(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\\')
            continue;
        out[i] = '\r';
        if (i + 1 < out.size())
            out[++i] = '\n';
    }
    return out;
}

// Expects line breaks as CR LF pairs. Each pair turns into a backslash and an n, so the length
// stays the same and DecodeLineBreaks restores it. A single CR or LF at the very end is dropped.
std::string EncodeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (i + 1 == text.size())
                break;
            out += "\\n";
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

OwnerInfo ReadOwner(const std::filesystem::path& path) {
    const OwnerKeys keys = FindOwner(path);
    return {keys.Name.value_or(""), keys.Company.value_or("")};
}

OwnerKeys FindOwner(const std::filesystem::path& path) {
    const IniFile ini = IniFile::Load(path);
    const auto value = [&](std::string_view key, std::size_t limit) -> std::optional<std::string> {
        // GetString alone would return "" both for an absent key and for an empty one; asking Find
        // first keeps them apart, which ReadOwner then gives up by turning absent into "".
        if (!ini.Find("Owner", key))
            return std::nullopt;
        // The extra one makes up for GetString cutting to size - 1.
        return ini.GetString("Owner", key, "", limit + 1);
    };
    return {value("Name", OwnerNameMax), value("Company", OwnerCompanyMax)};
}

WriteResult WriteOwner(const OwnerInfo& owner, const std::filesystem::path& path) {
    std::optional<IniFile> ini = IniFile::LoadForUpdate(path);
    if (!ini)
        return WriteResult::Failure(errno);
    ini->SetString("Owner", "Name", owner.Name);
    ini->SetString("Owner", "Company", owner.Company);
    return ini->Save(path);
}

WriteResult WriteOwnerUtf8(std::string_view name, std::string_view company, const std::filesystem::path& path) {
    const AnsiConversion ansiName = Utf8ToAnsi(FirstCharacters(name, OwnerNameMax));
    const AnsiConversion ansiCompany = Utf8ToAnsi(FirstCharacters(company, OwnerCompanyMax));
    // Both texts are converted before the file is touched, so one bad text cannot leave half an
    // owner saved.
    if (!ansiName.Ok || !ansiCompany.Ok)
        return WriteResult::Refused(NotAnsiReason);
    return WriteOwner({ansiName.Text, ansiCompany.Text}, path);
}

namespace {

// Longer than any path the file system takes, so a stored one is never cut.
constexpr std::size_t LastFolderSize = 4097;

} // namespace

std::string ReadLastFolder(const std::filesystem::path& path) {
    return AnsiToUtf8(IniFile::Load(path).GetString("Files", "LastFolder", "", LastFolderSize));
}

WriteResult WriteLastFolder(std::string_view folder, const std::filesystem::path& path) {
    const AnsiConversion ansi = Utf8ToAnsi(folder);
    // ReadLastFolder returns at most LastFolderSize - 1 = 4096 bytes of stored text. A longer path
    // is refused here, since it would read back cut short and name another folder.
    if (!ansi.Ok || ansi.Text.size() >= LastFolderSize)
        return WriteResult::Refused(NotAnsiReason);
    std::optional<IniFile> ini = IniFile::LoadForUpdate(path);
    if (!ini)
        return WriteResult::Failure(errno);
    ini->SetString("Files", "LastFolder", ansi.Text);
    return ini->Save(path);
}

} // namespace porchlit
