// The registration store on any bytes: a store that cannot be read is never
// rewritten; one that can keeps every earlier entry through a write, takes
// any value and gives it back exactly, and reads back as it was written.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "flyer/ascii.h"
#include "flyer/atomic_file.h"
#include "setup/registration.h"

using namespace porchlit;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool configured = [] {
        ::setenv("XDG_CONFIG_HOME", (fuzz::ScratchDir() / "config").c_str(), 1);
        return true;
    }();
    (void)configured;
    fuzz::InputReader in(data, size);
    const std::string value(in.TakeString());
    const std::string_view store = in.Rest();
    const fs::path path = RegistrationStorePath();
    fs::create_directories(path.parent_path());
    fuzz::WriteBytes(path, reinterpret_cast<const std::uint8_t*>(store.data()), store.size());

    const auto before = RegistrationEntries();
    const long result =
        RegSetValue(HKEY_CLASSES_ROOT, "Fuzz\\Value", REG_SZ, value.c_str(), static_cast<unsigned long>(value.size()));
    if (!before) {
        FUZZ_CHECK(result != ERROR_SUCCESS);
        FUZZ_CHECK(fuzz::ReadBytes(path) == store); // left byte for byte
        return 0;
    }
    FUZZ_CHECK(result == ERROR_SUCCESS);
    FUZZ_CHECK(RegQueryValue(HKEY_CLASSES_ROOT, "fuzz\\VALUE") == value);
    const auto after = RegistrationEntries();
    FUZZ_CHECK(after.has_value());
    // Every earlier key is still there with its value, bar the one we set.
    for (const auto& [name, old] : *before) {
        if (EqualsIgnoringCase(name, "HKEY_CLASSES_ROOT\\Fuzz\\Value"))
            continue;
        bool found = false;
        for (const auto& [now, current] : *after)
            found = found || (now == name && current == old);
        FUZZ_CHECK(found);
    }
    // Written once, the store reads back to the same text.
    const std::string written = fuzz::ReadBytes(path);
    FUZZ_CHECK(RegSetValue(HKEY_CLASSES_ROOT, "Fuzz\\Value", REG_SZ, value.c_str(),
                           static_cast<unsigned long>(value.size())) == ERROR_SUCCESS);
    FUZZ_CHECK(fuzz::ReadBytes(path) == written);
    return 0;
}
