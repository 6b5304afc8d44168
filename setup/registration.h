#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace porchlit {

class DriveTable;

// The registration database, kept as REGEDIT4 text in the user's
// configuration ($XDG_CONFIG_HOME/porchlit/classes.reg). Keys compare
// without regard to case; each call reads and writes the file whole.
using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 1;
inline constexpr unsigned long REG_SZ = 1;
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_CANTREAD = 1012; // the store is there but is no store
inline constexpr long ERROR_CANTWRITE = 1013;

std::filesystem::path RegistrationStorePath();

long RegCreateKey(HKEY key, const char* subKey, HKEY* result);
// Sets the default value of `subKey` below `key` (created when missing).
long RegSetValue(HKEY key, const char* subKey, unsigned long type, const char* data, unsigned long length);
long RegCloseKey(HKEY key);
// Removes a key with every key below it.
long RegDeleteKey(HKEY key, const char* subKey);
// The default value of a key, for whoever reads the store back.
std::optional<std::string> RegQueryValue(HKEY key, const char* subKey);

// Every key of the store with its default value, in the store's order;
// nothing when the store cannot be read.
std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> RegistrationEntries();

// Registers the document type: ".PLT" = "Porchlit" and the open command
// "<destination>\porchlit.exe %1"; then tells the desktop (a MIME type for
// *.plt and a launcher that opens such files with the installed program).
// A store that exists but cannot be read is left as it is.
// Empty when all is in place; otherwise what the user is to be told.
[[nodiscard]] std::string RegisterFileType(const std::string& destination, const DriveTable& drives);

// The desktop's side of the registration, for the installed program's host path.
bool DeliverFileType(const std::filesystem::path& program);

// What DeliverFileType writes besides the link and the icon: the MIME
// package (its content, too) and the launcher that opens documents.
std::filesystem::path MimePackagePath();
std::filesystem::path FileTypeLauncherPath();
std::string MimePackage();

} // namespace porchlit
