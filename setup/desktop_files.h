#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace porchlit {

// Where the desktop looks for the user's own entries (XDG base directories),
// by the core's rule for the program's own settings folder.
std::filesystem::path XdgConfigHome();
std::filesystem::path XdgDataHome();

// One argument of a desktop entry's Exec key, quoted and escaped so it
// stays exactly one argument whatever it holds (blanks, quotes, $, %, `, \),
// ready to be written into the file as it stands.
std::string ExecArgument(const std::string& argument);

// A desktop entry's whole Exec value: the program, then `fieldCodes` as
// they stand ("%f", or nothing). Desktops look the first word up as a
// program before they turn %% back into %, so a path holding a % is handed
// to sh as an argument instead (env would take a path holding '=' for a
// variable to set).
std::string ExecValue(const std::string& program, const std::string& fieldCodes);

// The plain name launchers know a program by: its file name without the
// extension, in lower case, letters, digits and dashes only ("porchlit").
std::string PlainProgramName(const std::filesystem::path& program);

// Launchers start a program through a link of that plain name under the
// user's data folder ($XDG_DATA_HOME/porchlit/bin/NAME), pointed at the
// program's latest install: an Exec line then never holds the install
// folder's name, which desktops may refuse (a '%' in it), and every
// launcher of the program follows a new install. Nothing on failure.
std::optional<std::filesystem::path> LinkProgram(const std::filesystem::path& program);
std::filesystem::path ProgramLinkPath(const std::string& plainName);

// Puts the program's icon into the user's hicolor theme under its plain
// name, for the launchers' Icon key.
bool InstallProgramIcon(const std::string& plainName);
std::filesystem::path ProgramIconPath(const std::string& plainName);
std::string_view ProgramIconBytes();

// Every folder a desktop merges menus from that the program group belongs
// in: applications-merged, the running desktop's
// ${XDG_MENU_PREFIX}applications-merged, and that of each common desktop
// whose own root menu is on this machine.
std::vector<std::filesystem::path> MenuMergeDirectories();

// Runs a program found on PATH with these arguments, without a shell, and
// waits for it. A program that is not there is no error.
void RunIfPresent(const std::vector<std::string>& argv);

} // namespace porchlit
