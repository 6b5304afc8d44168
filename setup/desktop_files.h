#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace porchlit {

// Where the desktop looks for the user's own entries (XDG base directories).
std::filesystem::path XdgConfigHome();
std::filesystem::path XdgDataHome();

// One argument of a desktop entry's Exec key, quoted and escaped so it
// stays exactly one argument whatever it holds (blanks, quotes, $, %, `, \),
// ready to be written into the file as it stands.
std::string ExecArgument(const std::string& argument);

// Runs a program found on PATH with these arguments, without a shell, and
// waits for it. A program that is not there is no error.
void RunIfPresent(const std::vector<std::string>& argv);

} // namespace porchlit
