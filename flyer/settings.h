#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "flyer/flyer_record.h"
#include "flyer/write_result.h"

namespace porchlit {

class IniFile;

// What the main program tells when Save Ini File stores nothing.
inline constexpr std::string_view CannotWriteSettingsText = "Cannot write the settings file!";

// The folder of the running executable; empty when it cannot be told.
std::filesystem::path ProgramDir();

// The installed package's data folder, ../share/porchlit beside the
// program's folder, when the help file is in it; empty for a program run
// from anywhere else (the build tree, the per-user install). Only the help
// file counts: the per-user install makes ~/.local/share/porchlit/bin itself.
std::filesystem::path PackageDataDir(const std::filesystem::path& programDir);

// The user's home folder: $HOME, or the account's home in the password
// database when the environment has none (a service or sudo -H may leave
// HOME unset); empty when neither is known.
std::filesystem::path HomeFolder();

// A base folder of the desktop's rules ($XDG_CONFIG_HOME, $XDG_DATA_HOME):
// the variable's value when it is an absolute path (an empty or relative one
// is invalid and ignored), else home/fallback ("HOME/.config"); empty when
// there is no home either.
std::filesystem::path BaseFolder(const char* value, const std::filesystem::path& home, std::string_view fallback);

// Where PORCHLIT.INI lives. For the package's programs:
// $XDG_CONFIG_HOME/porchlit/ (an unset, empty or relative value means
// HOME/.config), also for root, who must not write into /usr/bin. For any
// other: beside the program. The first form reads the environment; the
// second is told it (null for unset).
std::filesystem::path SettingsPath();
std::filesystem::path SettingsPath(const std::filesystem::path& programDir, const char* xdgConfigHome,
                                   const char* home);

// Makes the settings file's missing folders (mode 0700, the file's own folder
// and ~/.config alike) before the first write; a folder that exists is kept
// as it is.
WriteResult MakeSettingsFolder(const std::filesystem::path& settingsFile);

// Fills a new record from the settings file, with the built-in default for
// every key the file does not have (a missing file gives the defaults).
// Every CharSet becomes 0. The file is parsed once.
void ReadSettings(FlyerRecord& record);
void ReadSettings(FlyerRecord& record, const std::filesystem::path& path);
void ReadSettings(FlyerRecord& record, const IniFile& ini);

// Stores the record's values as the defaults for new flyers. [Special] is
// left as the file has it. A file that exists but cannot be read is left
// alone (a failure), rather than replaced by one that lost its other sections.
WriteResult WriteSettings(const FlyerRecord& record);
WriteResult WriteSettings(const FlyerRecord& record, const std::filesystem::path& path);
// Into a file held in memory; the caller saves it.
void WriteSettings(const FlyerRecord& record, IniFile& ini);

// Line breaks in settings values: every backslash becomes CR, and the
// character after it (whatever it was) LF.
void DecodeLineBreaks(char* text);
std::string DecodeLineBreaks(std::string_view text);

// CR or LF followed by any character becomes backslash-n (the second
// character is taken as the LF of the pair); a final lone CR or LF ends the text.
std::string EncodeLineBreaks(std::string_view text);

// The banker line of every flyer: [Owner] Name and Company.
inline constexpr std::size_t OwnerNameMax = 63;
inline constexpr std::size_t OwnerCompanyMax = 127;
struct OwnerInfo {
    std::string Name;    // Windows-1252, at most 63 characters
    std::string Company; // Windows-1252, at most 127 characters
};
OwnerInfo ReadOwner(const std::filesystem::path& path);
// The same values for a caller that offers one of its own where the file
// has none (the installer's prompts): a key that [Owner] lacks, or holds
// without '=', is nothing rather than empty.
struct OwnerKeys {
    std::optional<std::string> Name;
    std::optional<std::string> Company;
};
[[nodiscard]] OwnerKeys FindOwner(const std::filesystem::path& path);
// Stores both in [Owner], every other byte of the file kept; a file that
// exists but cannot be read, or that the user may not write, is left alone
// (a failure).
WriteResult WriteOwner(const OwnerInfo& owner, const std::filesystem::path& path);
// The same for values as typed (UTF-8): each is cut to its limit in
// characters, then turned into Windows-1252. When the code page lacks a
// character of what is kept, nothing is written and the result is refused
// with NotAnsiReason: a typed name is stored as typed or not at all.
WriteResult WriteOwnerUtf8(std::string_view name, std::string_view company, const std::filesystem::path& path);

// The folder Open and Save As start in: [Files] LastFolder, kept in
// Windows-1252 in the file and handed over here as a local (UTF-8) path.
// Empty when the file has none.
std::string ReadLastFolder(const std::filesystem::path& path);
// Stores it, every other byte of the file kept. A folder that Windows-1252
// cannot hold is refused and nothing is written.
WriteResult WriteLastFolder(std::string_view folder, const std::filesystem::path& path);
inline constexpr std::string_view NotAnsiReason = "not a Windows-1252 text";

} // namespace porchlit
