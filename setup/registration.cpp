#include "setup/registration.h"

#include "setup/atomic_write.h"
#include "setup/desktop_files.h"
#include "setup/drive_table.h"
#include "setup/text.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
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

std::string Quote(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::optional<std::string> Unquote(const std::string& text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

std::vector<Key> Load() {
    std::vector<Key> keys;
    std::ifstream in(RegistrationStorePath(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            keys.push_back(Key{line.substr(1, line.size() - 2), std::nullopt, {}});
        } else if (!keys.empty() && line.rfind("@=", 0) == 0) {
            keys.back().Default = Unquote(line.substr(2));
        } else if (!keys.empty() && !line.empty()) {
            keys.back().Other.push_back(line);
        }
    }
    return keys;
}

bool Save(const std::vector<Key>& keys) {
    std::string text = "REGEDIT4\r\n";
    for (const auto& key : keys) {
        text += "\r\n[" + key.Name + "]\r\n";
        if (key.Default)
            text += "@=" + Quote(*key.Default) + "\r\n";
        for (const auto& other : key.Other)
            text += other + "\r\n";
    }
    return ReplaceFile(RegistrationStorePath(), text);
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
    const std::string full = Ensure(keys, *name).Name;
    if (!Save(keys))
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
    Ensure(keys, *name).Default = std::string(data, length);
    return Save(keys) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

long RegCloseKey(HKEY key) {
    OpenKeys.erase(key);
    return ERROR_SUCCESS;
}

std::optional<std::string> RegQueryValue(HKEY key, const char* subKey) {
    const auto name = KeyName(key, subKey);
    if (!name)
        return std::nullopt;
    for (const auto& k : Load())
        if (EqualsIgnoringCase(k.Name, *name))
            return k.Default;
    return std::nullopt;
}

void RegisterFileType(const std::string& destination, const DriveTable& drives) {
    RegSetValue(HKEY_CLASSES_ROOT, ".PLT", REG_SZ, "Porchlit", 8);
    const std::string command = destination + "\\porchlit.exe %1";
    HKEY key = 0;
    if (RegCreateKey(HKEY_CLASSES_ROOT, "Porchlit\\shell\\open", &key) == ERROR_SUCCESS) {
        RegSetValue(key, "command", REG_SZ, command.c_str(), static_cast<unsigned long>(command.size()));
        RegCloseKey(key);
    }
    if (auto program = drives.HostPath(destination + "\\porchlit.exe"))
        DeliverFileType(*program);
}

bool DeliverFileType(const fs::path& program) {
    const fs::path data = XdgDataHome();
    // shared-mime-info globs ignore case unless told otherwise: *.plt takes
    // FLYER.PLT as well.
    const std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"application/x-porchlit\">\n"
                             "    <comment>Porchlit flyer</comment>\n"
                             "    <glob pattern=\"*.plt\" weight=\"60\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n";
    // The menu entry is the program group's; this launcher only opens files.
    const std::string launcher = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Porchlit\n"
                                 "Comment=Open-house flyers\n"
                                 "Exec=" +
                                 ExecArgument(program.string()) +
                                 " %f\n"
                                 "MimeType=application/x-porchlit;\n"
                                 "NoDisplay=true\n"
                                 "Terminal=false\n";
    const bool ok = ReplaceFile(data / "mime" / "packages" / "porchlit.xml", mime) &&
                    ReplaceFile(data / "applications" / "porchlit.desktop", launcher);
    RunIfPresent({"update-mime-database", (data / "mime").string()});
    RunIfPresent({"update-desktop-database", (data / "applications").string()});
    return ok;
}

} // namespace porchlit
