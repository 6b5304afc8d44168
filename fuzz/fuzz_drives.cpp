// PORCHLIT_DRIVES on any text, and a DOS path on the drives it makes: the
// table never throws, keeps roots absolute, always places the installer on
// a drive, and maps every path inside its drive and back.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "setup/drive_table.h"

using namespace porchlit;
namespace fs = std::filesystem;

namespace {

bool Inside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path medium = [] {
        const fs::path dir = fuzz::ScratchDir() / "medium";
        fs::create_directories(dir);
        return dir;
    }();
    fuzz::InputReader in(data, size);
    const std::string mapping(in.TakeString());
    const std::string dos(in.TakeString());
    ::setenv("PORCHLIT_DRIVES", mapping.c_str(), 1);
    const DriveTable drives = DriveTable::FromEnvironment(medium);

    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const fs::path root = drives.Root(letter);
        FUZZ_CHECK(root.empty() || root.is_absolute());
    }
    FUZZ_CHECK(drives.DosPath(medium / "SETUP").has_value());
    const std::string& current = drives.CurrentDirectory();
    FUZZ_CHECK(current.size() >= 3 && current[1] == ':' && current[2] == '\\');

    if (const auto host = drives.HostPath(dos)) {
        const char letter = dos.size() >= 2 && dos[1] == ':' ? dos[0] : current[0];
        FUZZ_CHECK(Inside(*host, drives.Root(letter)));
        if (const auto back = drives.DosPath(*host))
            FUZZ_CHECK(drives.HostPath(*back) == host);
    }
    return 0;
}
