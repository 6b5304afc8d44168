/*
 * Takes an installation off the disk again. Uninstall joins two lists, the items in the install
 * record and those FoundByWhatItLeft recognises on disk, and hands each item to one Removal
 * object. Removal deletes it or notes it in Left, and collects the counts and program folders that
 * TellKept and Tidy work from, so both run after the last Remove. What is in Left then becomes the
 * new record, for a later run to try again.
 */
#include "setup/uninstall.h"

#include "flyer/ascii.h"
#include "flyer/atomic_file.h"
#include "setup/installed_files.h"
#include "setup/desktop_files.h"
#include "setup/install_record.h"
#include "setup/progman_service.h"
#include "setup/registration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

constexpr const char* Group = "Vorlane";

fs::path ProgramLink() {
    return ProgramLinkPath(PlainProgramName("PORCHLIT.EXE"));
}

// Whether a file holds exactly what an install writes there, or, for a
// launcher, names the program link in an Exec line an install writes.
bool Holds(const fs::path& file, const std::string& content) {
    std::string text;
    return ReadRegularFile(file, text) && text == content;
}

bool StartsLink(const fs::path& launcher, const std::string& fieldCodes) {
    std::string text;
    if (!ReadRegularFile(launcher, text))
        return false;
    // The newlines around the text make the whole line match, so a longer Exec line that merely
    // begins alike does not count. With %f the second spelling ends in a space and %f; without
    // field codes nothing follows the link.
    const std::string link = ProgramLink().string();
    const std::string codes = fieldCodes.empty() ? "" : " " + fieldCodes;
    for (const std::string& exec : {ExecValue(link, fieldCodes), ExecArgument(link) + codes})
        if (text.find("\nExec=" + exec + "\n") != std::string::npos)
            return true;
    return false;
}

// An install from before the list, by what it leaves.
std::vector<InstalledItem> FoundByWhatItLeft() {
    std::vector<InstalledItem> found;
    std::error_code ec;
    const fs::path link = ProgramLink();
    if (fs::is_symlink(link, ec)) {
        const fs::path program = fs::read_symlink(link, ec);
        if (!ec && EqualsIgnoringCase(program.filename().string(), "PORCHLIT.EXE")) {
            found.push_back({Installed::File, program.string()});
            // The help file may be in any letter case, such as porchlit.hlp, so the folder is
            // searched; an error ends the search with what was found so far.
            for (fs::directory_iterator it(program.parent_path(), ec), end; !ec && it != end; it.increment(ec))
                if (EqualsIgnoringCase(it->path().filename().string(), "PORCHLIT.HLP"))
                    found.push_back({Installed::File, it->path().string()});
        }
        found.push_back({Installed::Link, link.string()});
    }
    if (const fs::path file = FileTypeLauncherPath(); StartsLink(file, "%f"))
        found.push_back({Installed::File, file.string()});
    if (const fs::path file = GroupItemLauncherPath(Group, "Porchlit"); StartsLink(file, ""))
        found.push_back({Installed::File, file.string()});
    // From here to the MIME package a file is listed only while it equals what an install writes,
    // byte for byte; once edited it is not found this way.
    for (const auto& merged : MenuMergeDirectories())
        if (const fs::path file = GroupMenuPath(merged, Group); Holds(file, GroupMenu(Group)))
            found.push_back({Installed::File, file.string()});
    if (const fs::path file = GroupDirectoryPath(Group); Holds(file, GroupDirectoryEntry(Group)))
        found.push_back({Installed::File, file.string()});
    if (const fs::path file = ProgramIconPath("porchlit"); Holds(file, std::string(ProgramIconBytes())))
        found.push_back({Installed::File, file.string()});
    if (const fs::path file = MimePackagePath(); Holds(file, MimePackage()))
        found.push_back({Installed::File, file.string()});
    if (RegQueryValue(HKEY_CLASSES_ROOT, ".PLT") == std::optional<std::string>("Porchlit"))
        found.push_back({Installed::Key, ".PLT"});
    if (const auto entries = RegistrationEntries())
        for (const auto& [name, value] : *entries)
            if (EqualsIgnoringCase(name, "HKEY_CLASSES_ROOT\\Porchlit"))
                found.push_back({Installed::Key, "Porchlit"});
    return found;
}

class Removal {
public:
    Removal(std::ostream& out, std::ostream& err) : Out(out), Err(err) {}

    void Remove(const InstalledItem& item) {
        if (item.Kind == Installed::Key) {
            RemoveKey(item);
            return;
        }
        struct stat info {};
        // lstat does not follow a link, so an item is judged by what stands at the path itself: a
        // File that has since become a symbolic link is refused, not followed.
        if (::lstat(item.What.c_str(), &info) != 0) {
            if (errno != ENOENT)
                Problem(item, std::strerror(errno));
            return; // gone already
        }
        const bool fits = item.Kind == Installed::Link ? S_ISLNK(info.st_mode) : S_ISREG(info.st_mode);
        if (!fits) {
            Problem(item, item.Kind == Installed::Link ? "not a symbolic link, left as it is"
                                                       : "not a regular file, left as it is");
            return;
        }
        if (::unlink(item.What.c_str()) != 0) {
            Problem(item, std::strerror(errno));
            return;
        }
        Out << "removed " << item.What << "\n";
        ++Removed;
        // Noted only after the unlink worked, so TellKept speaks just of folders whose program
        // went in this run; the set holds each folder once.
        if (item.Kind == Installed::File && EqualsIgnoringCase(fs::path(item.What).filename().string(), "PORCHLIT.EXE"))
            Folders.insert(fs::path(item.What).parent_path());
    }

    // What stays of each installed program: its settings and documents.
    void TellKept() {
        for (const auto& folder : Folders) {
            std::error_code ec;
            std::vector<fs::path> kept;
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                const std::string ext = ToUpper(it->path().extension().string());
                if (EqualsIgnoringCase(name, "PORCHLIT.INI") || ext == ".PLT")
                    kept.push_back(it->path());
            }
            std::sort(kept.begin(), kept.end());
            for (const auto& path : kept)
                Out << "kept " << path.string() << "\n";
        }
    }

    // The link's folders, once empty, and a store left without entries.
    void Tidy() {
        // The inner folder goes first, since its parent can be empty only after that. rmdir
        // refuses a folder that still holds something, so a failure here is normal and not
        // reported.
        for (const fs::path& dir : {ProgramLink().parent_path(), ProgramLink().parent_path().parent_path()})
            if (::rmdir(dir.c_str()) == 0)
                Out << "removed " << dir.string() << "\n";
        // An empty store goes only if this run deleted a key; one that was empty before stays.
        if (const auto entries = RegistrationEntries();
            entries && entries->empty() && RemovedKeys > 0 && ::unlink(RegistrationStorePath().c_str()) == 0)
            Out << "removed " << RegistrationStorePath().string() << "\n";
    }

    std::ostream& Out;
    std::ostream& Err;
    std::vector<InstalledItem> Left; // what could not be removed, for the next run
    int Removed = 0;
    int RemovedKeys = 0;

private:
    void RemoveKey(const InstalledItem& item) {
        const std::string where = "HKEY_CLASSES_ROOT\\" + item.What + " in " + RegistrationStorePath().string();
        // The extension is ours only while it still names our type.
        if (EqualsIgnoringCase(item.What, ".PLT")) {
            const auto value = RegQueryValue(HKEY_CLASSES_ROOT, ".PLT");
            // A .PLT without a value goes on to the deletion. One that names another type is kept
            // and not put in Left, so a rewritten record no longer lists it.
            if (value && *value != "Porchlit") {
                Out << "kept " << where << " (it names " << *value << " now)\n";
                return;
            }
        }
        const long result = RegDeleteKey(HKEY_CLASSES_ROOT, item.What.c_str());
        // A key that is already gone is passed over in silence, as a missing file is in Remove.
        if (result == ERROR_FILE_NOT_FOUND)
            return;
        if (result != ERROR_SUCCESS) {
            Problem(item, result == ERROR_CANTREAD ? "the registration file cannot be read, left as it is"
                                                   : "the registration file cannot be written");
            return;
        }
        Out << "removed " << where << "\n";
        ++Removed;
        ++RemovedKeys;
    }

    // The entry in Left makes the exit code 1 and, if the record could be read, keeps the item
    // listed in it.
    void Problem(const InstalledItem& item, const std::string& why) {
        const std::string what = item.Kind == Installed::Key ? "HKEY_CLASSES_ROOT\\" + item.What : item.What;
        Err << "setup: " << what << ": " << why << "\n";
        Left.push_back(item);
    }

    std::set<fs::path> Folders;
};

} // namespace

int Uninstall(std::ostream& out, std::ostream& err) {
    Removal removal(out, err);
    bool failed = false;
    auto items = ReadInstallRecord();
    if (!items) {
        err << "setup: " << InstallRecordPath().string() << ": " << std::strerror(errno)
            << "; looking for Porchlit by what it left\n";
        failed = true;
    }
    std::vector<InstalledItem> all = items.value_or(std::vector<InstalledItem>{});
    // This search must finish before the first Remove, since it finds the program through the
    // link. The list grows during the loop, so an item found twice is added once.
    for (auto& item : FoundByWhatItLeft())
        if (std::find(all.begin(), all.end(), item) == all.end())
            all.push_back(std::move(item));

    for (const auto& item : all)
        removal.Remove(item);
    if (removal.Removed == 0 && removal.Left.empty())
        out << "Nothing to remove.\n";
    removal.TellKept();
    removal.Tidy();
    if (removal.Removed > 0) {
        RunIfPresent({"update-mime-database", (XdgDataHome() / "mime").string()});
        RunIfPresent({"update-desktop-database", (XdgDataHome() / "applications").string()});
    }
    // A record that could not be read is not overwritten, since its items are unknown here.
    // Otherwise it shrinks to the failures: of ten items with one refused, one stays.
    if (items && !WriteInstallRecord(removal.Left)) {
        err << "setup: " << InstallRecordPath().string() << ": " << std::strerror(errno) << "\n";
        failed = true;
    }
    // A record that cannot be read or written gives 1 even when every item went.
    return failed || !removal.Left.empty() ? 1 : 0;
}

} // namespace porchlit
