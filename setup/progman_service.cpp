/*
 * Turns program-group command strings into desktop menu files. Execute parses the whole string
 * into commands, then runs them in order and stops at the first that fails. CreateGroup writes the
 * folder's entry and its menus and remembers the group; AddItem needs that remembered group, so it
 * must come after a successful CreateGroup on the same object. Both build file names and the
 * category from Id, which is what ties a launcher to its menu.
 */
#include "setup/progman_service.h"

#include "flyer/ascii.h"
#include "setup/desktop_files.h"
#include "setup/drive_table.h"
#include "setup/install_record.h"
#include "setup/installed_files.h"

#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

struct Command {
    std::string Name;
    std::vector<std::string> Args;
};

// "[Name(a,b)][Other("c,d")]": arguments part at commas; a quoted argument
// may hold commas, brackets and parentheses, and "" inside quotes is one
// quotation mark of the argument's own.
std::optional<std::vector<Command>> Parse(const std::string& text) {
    std::vector<Command> commands;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    for (skipBlanks(); i < text.size(); skipBlanks()) {
        if (text[i++] != '[')
            return std::nullopt;
        Command command;
        while (i < text.size() && text[i] != '(' && text[i] != ']')
            command.Name += text[i++];
        if (i < text.size() && text[i] == '(') {
            ++i;
            std::string arg;
            bool quoted = false, closed = false;
            while (i < text.size() && !closed) {
                const char c = text[i++];
                // This test must come before the one for a single quotation mark, or a doubled one
                // would close and reopen the quotes and be lost: "a""b" gives a"b.
                if (c == '"' && quoted && i < text.size() && text[i] == '"')
                    arg += text[i++];
                else if (c == '"')
                    quoted = !quoted;
                else if (!quoted && c == ',')
                    command.Args.push_back(std::exchange(arg, {}));
                else if (!quoted && c == ')')
                    closed = true;
                else
                    arg += c;
            }
            // A quotation mark left open also ends here, since a closing parenthesis inside quotes
            // is taken as text.
            if (!closed)
                return std::nullopt;
            // The last argument has no comma after it, so it is added here; Name() therefore
            // yields one empty argument, not none.
            command.Args.push_back(arg);
        }
        if (i >= text.size() || text[i++] != ']')
            return std::nullopt;
        commands.push_back(std::move(command));
    }
    return commands;
}

// A name fit for a file and a category: letters, digits and dashes.
std::string Id(const std::string& name) {
    // Each byte that is no letter or digit becomes one dash, so My Flyers gives My-Flyers; an
    // empty name still needs a usable file name and category.
    std::string id;
    for (char c : name)
        id += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return id.empty() ? std::string("group") : id;
}

// Escapes text for the inside of an element, where quotation marks may stand as they are; it does
// not fit attribute values.
std::string XmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A one-line value of a desktop entry (Name=...).
std::string EntryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A lone backslash would begin an escape sequence in a desktop entry, and a raw line break
        // would end the value and let the rest be read as another line.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n' || c == '\r')
            out += ' ';
        else
            out += c;
    }
    return out;
}

} // namespace

bool ProgmanService::Connect(const std::string& topic) {
    return EqualsIgnoringCase(topic, "PROGMAN");
}

bool ProgmanService::Execute(const std::string&, const std::string& command) {
    auto commands = Parse(command);
    if (!commands)
        return false;
    // Commands already run stay in effect when a later one fails; only a syntax error stops all of
    // them beforehand.
    for (const auto& c : *commands) {
        bool ok = false;
        if (EqualsIgnoringCase(c.Name, "CreateGroup") && !c.Args.empty() && !c.Args[0].empty())
            ok = CreateGroup(c.Args[0]);
        else if (EqualsIgnoringCase(c.Name, "AddItem") && c.Args.size() >= 2)
            ok = AddItem(c.Args[0], c.Args[1]);
        else if (EqualsIgnoringCase(c.Name, "ShowGroup"))
            ok = true;
        if (!ok)
            return false;
    }
    return true;
}

std::string GroupFileStem(const std::string& name) {
    return ToLower(Id(name));
}

fs::path GroupDirectoryPath(const std::string& name) {
    return XdgDataHome() / "desktop-directories" / (GroupFileStem(name) + ".directory");
}

fs::path GroupMenuPath(const fs::path& mergeFolder, const std::string& name) {
    return mergeFolder / (GroupFileStem(name) + ".menu");
}

// Joins the two Ids with a dash before lowering the case: group My Flyers with item Porchlit gives
// my-flyers-porchlit.desktop.
fs::path GroupItemLauncherPath(const std::string& group, const std::string& name) {
    return XdgDataHome() / "applications" / (ToLower(Id(group) + "-" + Id(name)) + ".desktop");
}

std::string GroupDirectoryEntry(const std::string& name) {
    return "[Desktop Entry]\nType=Directory\nName=" + EntryValue(name) + "\n";
}

// The directory name is in lower case to match the file GroupDirectoryPath names, while the
// category keeps its case and must equal the one AddItem writes.
std::string GroupMenu(const std::string& name) {
    const std::string id = Id(name);
    return "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
           "<Menu>\n"
           "  <Name>Applications</Name>\n"
           "  <Menu>\n"
           "    <Name>" +
           XmlText(name) +
           "</Name>\n"
           "    <Directory>" +
           ToLower(id) +
           ".directory</Directory>\n"
           "    <Include>\n"
           "      <Category>X-" +
           id +
           "</Category>\n"
           "    </Include>\n"
           "  </Menu>\n"
           "</Menu>\n";
}

bool ProgmanService::CreateGroup(const std::string& name) {
    const fs::path directory = GroupDirectoryPath(name);
    // A list that cannot be written is told by the installer; the group is still made.
    (void)NoteInstalled(Installed::File, directory);
    if (!WriteInstalledFile(directory, GroupDirectoryEntry(name)).Ok)
        return false;
    for (const auto& merged : MenuMergeDirectories()) {
        const fs::path menu = GroupMenuPath(merged, name);
        (void)NoteInstalled(Installed::File, menu);
        if (!WriteInstalledFile(menu, GroupMenu(name)).Ok)
            return false;
    }
    // Set only after every file is written; on failure the earlier group, if any, stays the one
    // that items go into.
    Group = name;
    return true;
}

bool ProgmanService::AddItem(const std::string& commandLine, const std::string& name) {
    // Our items' command lines are a program's path and nothing more.
    if (Group.empty())
        return false;
    auto program = Drives.HostPath(commandLine);
    if (!program)
        return false;
    // The launcher's Exec line needs the link's path, so the link has to be made first.
    const auto link = LinkProgram(*program);
    if (!link)
        return false;
    const std::string group = Id(Group);
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" +
                              EntryValue(name.empty() ? program->filename().string() : name) +
                              "\n"
                              "Exec=" +
                              ExecValue(link->string(), "") +
                              "\n"
                              "Icon=" +
                              PlainProgramName(*program) +
                              "\n"
                              "Categories=X-" +
                              group +
                              ";\n"
                              "Terminal=false\n";
    // With an empty name the entry shows the program's file name, but the path is built from Id's
    // fallback.
    const fs::path launcher = GroupItemLauncherPath(Group, name);
    (void)NoteInstalled(Installed::File, launcher);
    return WriteInstalledFile(launcher, entry).Ok;
}

} // namespace porchlit
