// The installer on any strings: DOS paths map to host paths inside their
// drive and back; the destination checks and the copy never write outside
// the drives, never leave a temporary, and report success only with the
// files in place; a launcher's Exec argument reads back as the path it quotes.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "setup/desktop_files.h"
#include "setup/drive_table.h"
#include "setup/installer.h"
#include "setup/szdd_compress.h"

using namespace porchlit;
namespace fs = std::filesystem;

namespace {

const std::string Program = "#!/bin/sh\necho porchlit\n";
const std::string Help = "<html>help</html>\n";

struct Sandbox {
    fs::path Top, A, C, D;
};

const Sandbox& Drives() {
    static const Sandbox box = [] {
        Sandbox b;
        b.Top = fuzz::ScratchDir() / "install";
        b.A = b.Top / "medium";
        b.C = b.Top / "home";
        b.D = b.Top / "data";
        fs::create_directories(b.A);
        const std::vector<std::uint8_t> packed =
            CompressSzdd(std::span(reinterpret_cast<const std::uint8_t*>(Program.data()), Program.size()), 'E');
        fuzz::WriteBytes(b.A / "PORCHLIT.EX_", packed.data(), packed.size());
        const std::vector<std::uint8_t> help =
            CompressSzdd(std::span(reinterpret_cast<const std::uint8_t*>(Help.data()), Help.size()), 'P');
        fuzz::WriteBytes(b.A / "porchlit.hl_", help.data(), help.size());
        return b;
    }();
    return box;
}

// Puts the drives back as they were before the last input.
void Reset(const Sandbox& b) {
    fs::current_path(b.Top);
    for (const auto& entry : fs::directory_iterator(b.Top))
        if (entry.path() != b.A)
            fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(b.A)) {
        const std::string name = entry.path().filename().string();
        if (name != "PORCHLIT.EX_" && name != "porchlit.hl_")
            fs::remove_all(entry.path());
    }
    fs::create_directory(b.C);
    fs::create_directory(b.D);
    fs::create_directories(b.D / "Apps" / "Old");
}

bool Inside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

class AnsweringUi : public SetupUi {
public:
    explicit AnsweringUi(std::uint32_t answers) : Answers(answers) {}
    int MessageBox(const std::string& text, const std::string&, unsigned style) override {
        FUZZ_CHECK(!text.empty());
        ++Boxes;
        if ((style & 0x0F) != MB_YESNO)
            return IDOK;
        const bool yes = Answers & 1;
        Answers = Answers >> 1 | Answers << 31;
        return yes ? IDYES : IDNO;
    }
    bool InputBox(const std::string&, const std::string&, std::string&, std::size_t, PromptText) override {
        return false;
    }
    void SetStatusLine(const std::string&) override {}

    std::uint32_t Answers;
    int Boxes = 0;
};

// Reads an Exec argument back as a launcher does: the file's string escapes
// first, then the quoting of the Exec key.
std::optional<std::string> ReadExecArgument(const std::string& value) {
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            unescaped += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's':
            unescaped += ' ';
            break;
        case 'n':
            unescaped += '\n';
            break;
        case 't':
            unescaped += '\t';
            break;
        case 'r':
            unescaped += '\r';
            break;
        case '\\':
            unescaped += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"')
        return std::nullopt;
    std::string arg;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (c == '"' || c == '`' || c == '$')
            return std::nullopt; // must have been escaped
        if (c == '\\') {
            const char next = unescaped[++i];
            if (i + 1 >= unescaped.size() || std::strchr("\"`$\\", next) == nullptr)
                return std::nullopt;
            arg += next;
        } else if (c == '%') {
            if (i + 2 >= unescaped.size() || unescaped[++i] != '%')
                return std::nullopt; // a field code would be expanded
            arg += '%';
        } else {
            arg += c;
        }
    }
    return arg;
}

void CheckMapping(DriveTable& drives, const Sandbox& b, std::string_view dos) {
    const std::optional<fs::path> host = drives.HostPath(dos);
    if (!host)
        return;
    FUZZ_CHECK(Inside(*host, b.A) || Inside(*host, b.C) || Inside(*host, b.D));
    const std::optional<std::string> back = drives.DosPath(*host);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->size() >= 3 && (*back)[1] == ':' && (*back)[2] == '\\');
    FUZZ_CHECK(drives.HostPath(*back) == host);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The installer moves the process's directory, as DOS did; put it back after.
    static const fs::path home = fs::current_path();
    const Sandbox& b = Drives();
    Reset(b);
    fuzz::InputReader in(data, size);
    const auto answers = in.Take<std::uint32_t>();
    const auto free = in.Take<std::uint64_t>();
    const std::string_view current = in.TakeString();
    std::string destination(in.TakeString());

    DriveTable drives;
    drives.Map('A', b.A);
    drives.Map('C', b.C);
    drives.Map('D', b.D);
    FUZZ_CHECK(drives.ChangeDirectory("A:\\"));
    drives.ChangeDirectory(current);
    CheckMapping(drives, b, current);
    CheckMapping(drives, b, destination);

    AnsweringUi ui(answers);
    Installer installer(drives, ui, "A:\\SETUP", nullptr);
    installer.AccountName = [] { return std::string("Pat Lender"); };
    installer.FreeSpace = [free](int) -> std::optional<std::uint64_t> {
        if (free == 0)
            return std::nullopt;
        return free;
    };
    const bool ok = installer.InstallFiles("A:", destination);
    if (!ok) {
        FUZZ_CHECK(ui.Boxes > 0); // a stop is always explained, or was the user's answer
    } else {
        // The later steps get a full path, and the files are there.
        FUZZ_CHECK(destination.size() >= 2 && destination[1] == ':');
        const auto program = drives.HostPath(destination + "\\PORCHLIT.EXE");
        const auto help = drives.HostPath(destination + "\\PORCHLIT.HLP");
        FUZZ_CHECK(program && help);
        FUZZ_CHECK(fuzz::ReadBytes(*program) == Program);
        FUZZ_CHECK(fuzz::ReadBytes(*help) == Help);
        const auto exec = ReadExecArgument(ExecArgument(program->string()));
        FUZZ_CHECK(exec == program->string());
    }

    // Nothing outside the drives, and no half-copied file anywhere.
    std::set<fs::path> top;
    for (const auto& entry : fs::directory_iterator(b.Top))
        top.insert(entry.path());
    FUZZ_CHECK(top == std::set<fs::path>({b.A, b.C, b.D}));
    for (const auto& entry : fs::recursive_directory_iterator(b.Top)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file()) // the user may name a directory anything
            FUZZ_CHECK(name.rfind(".PORCHLIT.EXE.", 0) != 0 && name.rfind(".PORCHLIT.HLP.", 0) != 0 &&
                       name.rfind(".PORCHLIT.INI.", 0) != 0);
    }

    // The quoting holds for any path, not only installed ones.
    const std::string any(current);
    FUZZ_CHECK(ReadExecArgument(ExecArgument(any)) == any);
    fs::current_path(home);
    return 0;
}
