#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace porchlit {

// The list of what installs wrote, so that setup --uninstall can take it
// away again: $XDG_CONFIG_HOME/porchlit/installed.list, one entry a line,
// noted before the thing itself is written (a kill between the two leaves
// an entry for nothing, never a file without an entry).

enum class Installed { File, Link, Key };

struct InstalledItem {
    Installed Kind;
    std::string What; // a host path, or a registration key's full name
    bool operator==(const InstalledItem&) const = default;
};

std::filesystem::path InstallRecordPath();

// Adds an entry unless the list holds it already. False when the list
// cannot be written; the first such failure is kept for the installer.
bool NoteInstalled(Installed kind, const std::string& what);
// Why noting failed since the last call, or empty; clears it.
std::string TakeInstallRecordProblem();

// The entries in the order they were noted; an empty list when there is
// no list file, nothing when it exists and cannot be read.
std::optional<std::vector<InstalledItem>> ReadInstallRecord();
// Replaces the list with these entries; no entries removes the file.
bool WriteInstallRecord(const std::vector<InstalledItem>& items);

} // namespace porchlit
