/*
 * Keeps the list of installed things as a text file, one line per entry: a kind word, a blank and
 * the escaped name. NoteInstalled reads the whole list before it appends, so an entry already
 * there is not written twice, while WriteInstallRecord replaces the list in one go. Line and Parse
 * mirror each other, so a kind word or an escape must change in both. The first failure to note is
 * held in Problem, shared by the whole process, until TakeInstallRecordProblem hands it out and
 * clears it.
 */
#include "setup/install_record.h"

#include "flyer/atomic_file.h"
#include "setup/installed_files.h"
#include "setup/desktop_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

// The leading '#' makes ReadInstallRecord skip this line.
constexpr const char* Header = "# What Porchlit's setup installed; setup --uninstall removes it.\n";

std::string Problem;

const char* KindName(Installed kind) {
    switch (kind) {
    case Installed::File:
        return "file";
    case Installed::Link:
        return "link";
    case Installed::Key:
        return "key";
    }
    return "file";
}

// A folder's name may hold a line break or a backslash: both are escaped.
std::string Line(const InstalledItem& item) {
    std::string line = KindName(item.Kind);
    line += ' ';
    for (char c : item.What) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line + '\n';
}

std::optional<InstalledItem> Parse(const std::string& line) {
    // Only the first blank divides the line, so "file /home/a b" keeps the path "/home/a b" whole.
    const auto space = line.find(' ');
    if (space == std::string::npos)
        return std::nullopt;
    const std::string kind = line.substr(0, space);
    InstalledItem item{Installed::File, {}};
    if (kind == "link")
        item.Kind = Installed::Link;
    else if (kind == "key")
        item.Kind = Installed::Key;
    else if (kind != "file")
        return std::nullopt;
    // Undoes the escapes from left to right: a backslash followed by 'n' in a name is stored with
    // its backslash doubled, and the first of the pair consumes the second, so the 'n' stays a
    // letter. A lone backslash at the line's end is kept.
    for (std::size_t i = space + 1; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            item.What += line[i];
            continue;
        }
        const char next = line[++i];
        item.What += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    if (item.What.empty())
        return std::nullopt;
    return item;
}

bool AppendLine(const std::string& text) {
    std::error_code ec;
    // An error here is left to the open below, which fails when the folder is missing.
    fs::create_directories(InstallRecordPath().parent_path(), ec);
    // O_NOFOLLOW refuses a list that is itself a symbolic link; O_APPEND puts the write at the
    // file's end.
    const int fd = ::open(InstallRecordPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    // A new list starts with its header; one write keeps a line whole.
    const bool empty = ::lseek(fd, 0, SEEK_END) == 0;
    const std::string data = (empty ? std::string(Header) : std::string()) + text;
    const bool written = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

} // namespace

fs::path InstallRecordPath() {
    return XdgConfigHome() / "porchlit" / "installed.list";
}

bool NoteInstalled(Installed kind, const std::string& what) {
    const InstalledItem item{kind, what};
    const auto items = ReadInstallRecord();
    if (items && std::find(items->begin(), items->end(), item) != items->end())
        return true;
    // A list that exists but cannot be read is not appended to; that counts as a failure.
    if (items && AppendLine(Line(item)))
        return true;
    if (Problem.empty())
        Problem = InstallRecordPath().string() + ": " + std::strerror(errno);
    return false;
}

std::string TakeInstallRecordProblem() {
    return std::exchange(Problem, {});
}

std::optional<std::vector<InstalledItem>> ReadInstallRecord() {
    std::string text;
    if (!ReadRegularFile(InstallRecordPath(), text))
        return errno == ENOENT ? std::optional<std::vector<InstalledItem>>(std::vector<InstalledItem>{}) : std::nullopt;
    std::vector<InstalledItem> items;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        // Lines that do not parse are dropped, and of equal entries the first keeps its place.
        if (auto item = Parse(line); item && std::find(items.begin(), items.end(), *item) == items.end())
            items.push_back(std::move(*item));
    }
    return items;
}

bool WriteInstallRecord(const std::vector<InstalledItem>& items) {
    // A list that is already gone counts as removed.
    if (items.empty())
        return ::unlink(InstallRecordPath().c_str()) == 0 || errno == ENOENT;
    std::string text = Header;
    for (const auto& item : items)
        text += Line(item);
    return WriteInstalledFile(InstallRecordPath(), text).Ok;
}

} // namespace porchlit
