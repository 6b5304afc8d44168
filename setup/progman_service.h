#pragma once

#include "setup/dde.h"

#include <filesystem>
#include <string>

namespace porchlit {

class DriveTable;

// What CreateGroup writes for a group: the file name both files share
// (without extension), its .directory entry and its merged menu.
std::string GroupFileStem(const std::string& name);
std::string GroupDirectoryEntry(const std::string& name);
std::string GroupMenu(const std::string& name);
// Where CreateGroup puts the group's .directory entry and, in each folder
// of MenuMergeDirectories(), its merged menu.
std::filesystem::path GroupDirectoryPath(const std::string& name);
std::filesystem::path GroupMenuPath(const std::filesystem::path& mergeFolder, const std::string& name);
// Where [AddItem(program,name)] puts the launcher of a group's item.
std::filesystem::path GroupItemLauncherPath(const std::string& group, const std::string& name);

// The program-group service under the name "PROGMAN": [CreateGroup(name)]
// makes a desktop menu folder (a .directory file and a merged menu), and
// [AddItem(program,name)] puts a launcher for the program into it.
// ShowGroup is accepted and does nothing; other commands are refused.
class ProgmanService : public DdeService {
public:
    explicit ProgmanService(const DriveTable& drives) : Drives(drives) {}
    bool Connect(const std::string& topic) override;
    bool Execute(const std::string& topic, const std::string& command) override;

private:
    bool CreateGroup(const std::string& name);
    bool AddItem(const std::string& commandLine, const std::string& name);

    const DriveTable& Drives;
    std::string Group; // the group the next item goes into
};

} // namespace porchlit
