#include "setup/registration.h"

#include "flyer/ascii.h"
#include "flyer/atomic_file.h"
#include "setup/desktop_files.h"
#include "setup/drive_table.h"
#include "setup/installed_files.h"
#include "setup/install_record.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

constexpr const char* RootName = "HKEY_CLASSES_ROOT";

struct Key {
    std::string Name; // full name, root included
    std::optional<std::string> Default;
    std::vector<std::string> Other; // named values, kept as they were read
};

// REGEDIT4 text: a value in quotes with \\ and \" escaped, or, when it holds
// what a quoted line cannot (a line break, any control character), as
// hex(1): its bytes and terminator, wrapped with backslash continuations.
std::string ValueText(const std::string& value) {
    const bool plain = std::none_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
    if (plain) {
        std::string out = "\"";
        for (char c : value) {
            if (c == '\\' || c == '"')
                out += '\\';
            out += c;
        }
        return out + '"';
    }
    static const char digits[] = "0123456789abcdef";
    std::string out = "hex(1):";
    std::size_t column = 3 + out.size(); // after "@="
    const std::string bytes = value + '\0';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        column += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++column;
            if (column > 76) {
                out += "\\\r\n  ";
                column = 2;
            }
        }
    }
    return out;
}

// The value after "@=", or nothing when it is not one of the two forms.
std::optional<std::string> ParseValue(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string out;
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == '\\') {
                if (i + 2 >= text.size())
                    return std::nullopt; // the closing quote was escaped
                ++i;
            } else if (text[i] == '"') {
                return std::nullopt;
            }
            if (text[i] == '\0')
                return std::nullopt; // no text value holds one
            out += text[i];
        }
        return out;
    }
    if (text.rfind("hex(1):", 0) == 0) {
        std::string out;
        std::size_t i = 7;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
                return std::nullopt;
            out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
            i += 2;
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            if (i < text.size() && text[i++] != ',')
                return std::nullopt;
        }
        if (!out.empty() && out.back() == '\0')
            out.pop_back();
        return out.find('\0') == std::string::npos ? std::optional<std::string>(out) : std::nullopt;
    }
    return std::nullopt;
}

// Whether a default value's quotes are still open at the end of `line`.
bool OpenQuote(const std::string& line) {
    if (line.rfind("@=\"", 0) != 0)
        return false;
    for (std::size_t i = 3; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            return false;
    }
    return true;
}

// The store's lines, joined where the text goes on: after a backslash at a
// line's end, and inside a quoted default value (how older installs wrote
// a line break raw into it). Line breaks are LF, or CR LF; any other CR is
// part of the line.
bool LogicalLines(const std::string& text, std::vector<std::string>& lines) {
    std::string line;
    bool joining = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        const bool last = end == std::string::npos;
        std::string part = text.substr(at, last ? std::string::npos : end - at);
        at = last ? text.size() : end + 1;
        if (joining)
            line += part;
        else
            line = std::move(part);
        if (OpenQuote(line)) {
            line += '\n'; // the break is the value's own, CR and all
            joining = true;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            // One with nothing after it would take in whatever a rewrite
            // puts there: the end check below refuses it.
            line.pop_back();
            joining = true;
            continue;
        }
        joining = false;
        lines.push_back(std::exchange(line, {}));
    }
    return !joining; // the text ended inside a value or after a continuation
}

// The store, or nothing when it exists and cannot be read as one: then it
// is never rewritten, so no earlier entry is lost.
std::optional<std::vector<Key>> Load() {
    std::string text;
    if (!ReadRegularFile(RegistrationStorePath(), text))
        return errno == ENOENT ? std::optional<std::vector<Key>>(std::vector<Key>{}) : std::nullopt;
    std::vector<std::string> lines;
    if (!LogicalLines(text, lines))
        return std::nullopt;
    std::vector<Key> keys;
    bool header = false;
    for (auto& line : lines) {
        if (line.empty() || line.front() == ';')
            continue;
        if (!header) {
            if (line != "REGEDIT4")
                return std::nullopt;
            header = true;
        } else if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            keys.push_back(Key{line.substr(1, line.size() - 2), std::nullopt, {}});
        } else if (keys.empty()) {
            return std::nullopt;
        } else if (line.rfind("@=", 0) == 0) {
            keys.back().Default = ParseValue(line.substr(2));
            if (!keys.back().Default)
                return std::nullopt;
        } else if (line.front() == '"') {
            keys.back().Other.push_back(line); // a named value, kept as it was
        } else {
            return std::nullopt;
        }
    }
    if (!text.empty() && !header)
        return std::nullopt;
    return keys;
}

bool Save(const std::vector<Key>& keys) {
    std::string text = "REGEDIT4\r\n";
    for (const auto& key : keys) {
        text += "\r\n[" + key.Name + "]\r\n";
        if (key.Default)
            text += "@=" + ValueText(*key.Default) + "\r\n";
        for (const auto& other : key.Other)
            text += other + "\r\n";
    }
    return WriteInstalledFile(RegistrationStorePath(), text).Ok;
}

// Finds a key, making it and every key above it when missing.
Key& Ensure(std::vector<Key>& keys, const std::string& name) {
    Key* found = nullptr;
    std::size_t at = 0;
    for (;;) {
        at = name.find('\\', at + 1);
        const std::string prefix = name.substr(0, at);
        found = nullptr;
        for (auto& key : keys)
            if (EqualsIgnoringCase(key.Name, prefix))
                found = &key;
        if (!found && prefix != RootName) {
            keys.push_back(Key{prefix, std::nullopt, {}});
            found = &keys.back();
        }
        if (at == std::string::npos)
            break;
    }
    return *found;
}

std::map<HKEY, std::string> OpenKeys;
HKEY NextKey = 0x100;

std::optional<std::string> KeyName(HKEY key, const char* subKey) {
    std::string name;
    if (key == HKEY_CLASSES_ROOT) {
        name = RootName;
    } else {
        auto it = OpenKeys.find(key);
        if (it == OpenKeys.end())
            return std::nullopt;
        name = it->second;
    }
    if (subKey && *subKey)
        name += std::string("\\") + subKey;
    // A key name is one line between brackets in the store.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }) ||
        name.back() == '\\')
        return std::nullopt;
    return name;
}

} // namespace

fs::path RegistrationStorePath() {
    return XdgConfigHome() / "porchlit" / "classes.reg";
}

long RegCreateKey(HKEY key, const char* subKey, HKEY* result) {
    const auto name = KeyName(key, subKey);
    if (!name || !result)
        return ERROR_CANTWRITE;
    auto keys = Load();
    if (!keys)
        return ERROR_CANTREAD;
    const std::string full = Ensure(*keys, *name).Name;
    if (!Save(*keys))
        return ERROR_CANTWRITE;
    *result = NextKey++;
    OpenKeys[*result] = full;
    return ERROR_SUCCESS;
}

long RegSetValue(HKEY key, const char* subKey, unsigned long type, const char* data, unsigned long length) {
    const auto name = KeyName(key, subKey);
    if (!name || type != REG_SZ || !data)
        return ERROR_CANTWRITE;
    auto keys = Load();
    if (!keys)
        return ERROR_CANTREAD;
    // A text value ends at its terminator, wherever the length puts it.
    const std::string value(data, length);
    Ensure(*keys, *name).Default = value.substr(0, value.find('\0'));
    return Save(*keys) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

long RegDeleteKey(HKEY key, const char* subKey) {
    const auto name = KeyName(key, subKey);
    if (!name || !subKey || !*subKey)
        return ERROR_CANTWRITE;
    auto keys = Load();
    if (!keys)
        return ERROR_CANTREAD;
    const auto below = [&](const Key& k) {
        return EqualsIgnoringCase(k.Name, *name) ||
               (k.Name.size() > name->size() && k.Name[name->size()] == '\\' &&
                EqualsIgnoringCase(std::string_view(k.Name).substr(0, name->size()), *name));
    };
    const auto gone = std::remove_if(keys->begin(), keys->end(), below);
    if (gone == keys->end())
        return ERROR_FILE_NOT_FOUND;
    keys->erase(gone, keys->end());
    return Save(*keys) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

long RegCloseKey(HKEY key) {
    OpenKeys.erase(key);
    return ERROR_SUCCESS;
}

std::optional<std::string> RegQueryValue(HKEY key, const char* subKey) {
    const auto name = KeyName(key, subKey);
    if (!name)
        return std::nullopt;
    const auto keys = Load();
    if (!keys)
        return std::nullopt;
    for (const auto& k : *keys)
        if (EqualsIgnoringCase(k.Name, *name))
            return k.Default;
    return std::nullopt;
}

std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> RegistrationEntries() {
    const auto keys = Load();
    if (!keys)
        return std::nullopt;
    std::vector<std::pair<std::string, std::optional<std::string>>> entries;
    for (const auto& key : *keys)
        entries.emplace_back(key.Name, key.Default);
    return entries;
}

std::string RegisterFileType(const std::string& destination, const DriveTable& drives) {
    for (const char* key : {".PLT", "Porchlit"})
        (void)NoteInstalled(Installed::Key, key);
    const long extension = RegSetValue(HKEY_CLASSES_ROOT, ".PLT", REG_SZ, "Porchlit", 8);
    const std::string command = JoinPath(destination, "porchlit.exe") + " %1";
    HKEY key = 0;
    long open = RegCreateKey(HKEY_CLASSES_ROOT, "Porchlit\\shell\\open", &key);
    if (open == ERROR_SUCCESS) {
        open = RegSetValue(key, "command", REG_SZ, command.c_str(), static_cast<unsigned long>(command.size()));
        RegCloseKey(key);
    }
    const auto program = drives.HostPath(JoinPath(destination, "porchlit.exe"));
    const bool delivered = program && DeliverFileType(*program);
    if (extension == ERROR_CANTREAD || open == ERROR_CANTREAD)
        return "Porchlit files (.PLT) are not registered: " + RegistrationStorePath().string() +
               " is no registration file Setup can read, so it was left as it was.";
    if (extension != ERROR_SUCCESS || open != ERROR_SUCCESS)
        return "Porchlit files (.PLT) are not registered: " + RegistrationStorePath().string() +
               " could not be written.";
    if (!delivered)
        return "Porchlit files (.PLT) could not be made to open with Porchlit on this desktop.";
    return {};
}

fs::path MimePackagePath() {
    return XdgDataHome() / "mime" / "packages" / "porchlit.xml";
}

fs::path FileTypeLauncherPath() {
    return XdgDataHome() / "applications" / "porchlit.desktop";
}

std::string MimePackage() {
    // shared-mime-info globs ignore case unless told otherwise: *.plt takes
    // FLYER.PLT as well.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-porchlit\">\n"
           "    <comment>Porchlit flyer</comment>\n"
           "    <glob pattern=\"*.plt\" weight=\"60\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

bool DeliverFileType(const fs::path& program) {
    const fs::path data = XdgDataHome();
    const auto link = LinkProgram(program);
    if (!link)
        return false;
    const bool icon = InstallProgramIcon(PlainProgramName(program));
    // The menu entry is the program group's; this launcher only opens files.
    const std::string launcher = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Porchlit\n"
                                 "Comment=Open-house flyers\n"
                                 "Exec=" +
                                 ExecValue(link->string(), "%f") +
                                 "\n"
                                 "Icon=" +
                                 PlainProgramName(program) +
                                 "\n"
                                 "MimeType=application/x-porchlit;\n"
                                 "NoDisplay=true\n"
                                 "Terminal=false\n";
    const fs::path mime = MimePackagePath(), entry = FileTypeLauncherPath();
    (void)NoteInstalled(Installed::File, mime);
    (void)NoteInstalled(Installed::File, entry);
    const bool ok = icon && WriteInstalledFile(mime, MimePackage()) && WriteInstalledFile(entry, launcher);
    RunIfPresent({"update-mime-database", (data / "mime").string()});
    RunIfPresent({"update-desktop-database", (data / "applications").string()});
    return ok;
}

} // namespace porchlit
