#include "setup/drive_table.h"

#include "flyer/ascii.h"
#include "flyer/settings.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace porchlit {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

int DriveIndex(char letter) {
    const char upper = AsciiUpper(letter);
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

// A path that starts with '/' names a host folder, from the host's root.
constexpr int HostDrive = 26;

int CurrentDrive(const std::string& current) {
    if (current.empty())
        return -1;
    return current[0] == '/' ? HostDrive : DriveIndex(current[0]);
}

// Applies the components of `path` to `parts`: "." stays, ".." goes up
// (never above the root), empty components from doubled separators vanish.
void AppendComponents(std::vector<std::string>& parts, std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
}

// The name as it exists in `dir`, found without regard to case; a name
// that does not exist yet is kept as given.
std::string FindName(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec))
        return name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (EqualsIgnoringCase(candidate, name))
            return candidate;
    }
    return name;
}

struct Resolved {
    int Drive = -1;
    std::vector<std::string> Parts; // names as found on the host
    fs::path Host;
};

std::optional<Resolved> Resolve(const std::array<fs::path, 26>& roots, const std::string& current,
                                std::string_view dos) {
    Resolved r;
    std::string_view rest = dos;
    bool rooted = !rest.empty() && IsSeparator(rest[0]);
    if (dos.size() >= 2 && dos[1] == ':') {
        if (DriveIndex(dos[0]) < 0)
            return std::nullopt; // "1:" is no drive
        r.Drive = DriveIndex(dos[0]);
        rest = dos.substr(2);
        // "c:" alone is taken as the drive's root.
        rooted = rest.empty() || IsSeparator(rest[0]);
    } else if (!dos.empty() && dos[0] == '/') {
        r.Drive = HostDrive;
    }
    const int currentDrive = CurrentDrive(current);
    if (r.Drive < 0)
        r.Drive = currentDrive;
    if (r.Drive < 0 || (r.Drive != HostDrive && roots[r.Drive].empty()))
        return std::nullopt;
    // A relative path starts in the current directory when that is on the
    // same drive; other drives are taken to be at their root.
    if (!rooted && r.Drive == currentDrive)
        AppendComponents(r.Parts, std::string_view(current).substr(r.Drive == HostDrive ? 0 : 2));
    AppendComponents(r.Parts, rest);

    r.Host = r.Drive == HostDrive ? fs::path("/") : roots[r.Drive];
    for (auto& part : r.Parts) {
        part = FindName(r.Host, part);
        r.Host /= part;
    }
    return r;
}

// weakly_canonical, but a name the file system refuses (too long, say) is
// taken as a name that does not exist yet rather than as no path at all.
std::optional<fs::path> Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (!ec)
        return canonical;
    if (!path.has_relative_path())
        return std::nullopt;
    auto parent = Canonical(path.parent_path());
    if (!parent)
        return std::nullopt;
    return (*parent / path.filename()).lexically_normal();
}

std::string DosForm(int drive, const std::vector<std::string>& parts) {
    if (drive == HostDrive) {
        std::string host;
        for (const auto& part : parts)
            host += "/" + part;
        return host.empty() ? std::string("/") : host;
    }
    std::string dos(1, static_cast<char>('A' + drive));
    dos += ':';
    if (parts.empty())
        dos += '\\';
    for (const auto& part : parts) {
        dos += '\\';
        dos += part;
    }
    return dos;
}

} // namespace

DriveTable DriveTable::FromEnvironment(const fs::path& installerDir) {
    DriveTable table;
    if (const fs::path home = HomeFolder(); !home.empty())
        table.Map('C', home);
    if (const char* mapping = std::getenv("PORCHLIT_DRIVES")) {
        std::string_view list(mapping);
        while (!list.empty()) {
            const std::size_t semi = list.find(';');
            const std::string_view entry = list.substr(0, semi);
            if (entry.size() >= 2 && entry[1] == '=' && DriveIndex(entry[0]) >= 0)
                table.Map(entry[0], fs::path(std::string(entry.substr(2))));
            list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
        }
    }
    // Started from a medium: its directory is drive A:, as a floppy was. So
    // is a directory no DOS path names (a backslash in a folder's name).
    if (!table.DosPath(installerDir))
        table.Map('A', installerDir);

    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    std::optional<std::string> current = ec ? std::nullopt : table.DosPath(cwd);
    if (!current)
        current = table.DosPath(installerDir);
    table.Current = current.value_or("");
    return table;
}

void DriveTable::Map(char letter, const fs::path& root) {
    const int index = DriveIndex(letter);
    if (index < 0)
        return;
    Roots[index] = root.empty() ? fs::path() : fs::absolute(root).lexically_normal();
    // Keep the trailing separator off, so prefix tests compare whole names.
    if (Roots[index].has_filename() == false && Roots[index] != Roots[index].root_path())
        Roots[index] = Roots[index].parent_path();
}

fs::path DriveTable::Root(char letter) const {
    const int index = DriveIndex(letter);
    return index < 0 ? fs::path() : Roots[index];
}

std::optional<fs::path> DriveTable::HostPath(std::string_view dosPath) const {
    auto resolved = Resolve(Roots, Current, dosPath);
    if (!resolved)
        return std::nullopt;
    return resolved->Host;
}

std::optional<std::string> DriveTable::DosPath(const fs::path& hostPath) const {
    std::error_code ec;
    const std::optional<fs::path> canonical = Canonical(fs::absolute(hostPath, ec));
    if (ec || !canonical)
        return std::nullopt;
    const fs::path& host = *canonical;
    int best = -1;
    std::size_t bestDepth = 0;
    std::vector<std::string> bestParts;
    for (int i = 0; i < 26; ++i) {
        if (Roots[i].empty())
            continue;
        const std::optional<fs::path> canonicalRoot = Canonical(Roots[i]);
        if (!canonicalRoot)
            continue;
        const fs::path& root = *canonicalRoot;
        auto h = host.begin();
        std::size_t depth = 0;
        bool inside = true;
        for (auto r = root.begin(); r != root.end(); ++r, ++h, ++depth) {
            if (r->empty())
                continue; // the trailing empty name of "dir/"
            if (h == host.end() || *h != *r) {
                inside = false;
                break;
            }
        }
        if (!inside || (best >= 0 && depth <= bestDepth))
            continue;
        std::vector<std::string> parts;
        bool named = true;
        for (; h != host.end(); ++h) {
            if (!h->empty())
                parts.push_back(h->string());
            // A backslash in a host name would split it in two on the way back.
            named = named && h->string().find('\\') == std::string::npos;
        }
        if (!named)
            continue;
        best = i;
        bestDepth = depth;
        bestParts = std::move(parts);
    }
    if (best < 0)
        return std::nullopt;
    return DosForm(best, bestParts);
}

bool DriveTable::ChangeDirectory(std::string_view dosPath) {
    auto resolved = Resolve(Roots, Current, dosPath);
    std::error_code ec;
    if (!resolved || !fs::is_directory(resolved->Host, ec))
        return false;
    Current = DosForm(resolved->Drive, resolved->Parts);
    fs::current_path(resolved->Host, ec); // the process follows, as on DOS
    return true;
}

bool DriveTable::MakeDirectory(std::string_view dosPath) const {
    auto host = HostPath(dosPath);
    return host && ::mkdir(host->c_str(), 0777) == 0;
}

bool DriveTable::FileExists(std::string_view dosPath) const {
    auto host = HostPath(dosPath);
    std::error_code ec;
    return host && fs::is_regular_file(*host, ec);
}

std::optional<std::uint64_t> DriveTable::FreeSpace(int drive) const {
    if (drive < 1 || drive > 26 || Roots[drive - 1].empty())
        return std::nullopt;
    return HostFreeSpace(Roots[drive - 1]);
}

std::optional<std::uint64_t> HostFreeSpace(const fs::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

bool IsHostPath(std::string_view path) {
    return !path.empty() && path[0] == '/';
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + (IsHostPath(folder) ? "/" : "\\") + name;
}

} // namespace porchlit
