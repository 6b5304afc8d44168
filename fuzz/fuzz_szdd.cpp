// The installer's expansion copy on any bytes: an SZDD file gives exactly
// the length its header promises or fails and leaves nothing; any other
// file is copied as it is; our compressor's output expands to its input.
#include <cstring>
#include <optional>
#include <span>

#include "fuzz_support.h"
#include "setup/lz_expand.h"
#include "setup/szdd_compress.h"

using namespace porchlit;
namespace fs = std::filesystem;

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The length an SZDD header promises (the QBasic variant keeps it earlier).
std::optional<std::uint32_t> PromisedLength(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t szdd[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
    static const std::uint8_t qbasic[8] = {'S', 'Z', ' ', 0x88, 0xF0, 0x27, 0x33, 0xD1};
    if (size >= 8 && std::memcmp(data, szdd, 8) == 0)
        return size >= 14 ? std::optional(Le32(data + 10)) : std::optional<std::uint32_t>(0xFFFFFFFFu);
    if (size >= 8 && std::memcmp(data, qbasic, 8) == 0)
        return size >= 12 ? std::optional(Le32(data + 8)) : std::optional<std::uint32_t>(0xFFFFFFFFu);
    return std::nullopt;
}

std::size_t EntriesIn(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = fuzz::ScratchDir() / "medium";
    fs::create_directories(dir);
    const fs::path source = dir / "PORCHLIT.EX_", target = dir / "PORCHLIT.EXE";
    fuzz::WriteBytes(source, data, size);
    fs::remove(target);

    const bool ok = ExpandFile(source, target);
    const std::optional<std::uint32_t> promised = PromisedLength(data, size);
    if (!promised) {
        FUZZ_CHECK(ok);
        const std::string copy = fuzz::ReadBytes(target);
        FUZZ_CHECK(copy.size() == size && (size == 0 || std::memcmp(copy.data(), data, size) == 0));
    } else if (ok) {
        FUZZ_CHECK(fs::file_size(target) == *promised);
    } else {
        FUZZ_CHECK(!fs::exists(target));
    }
    FUZZ_CHECK(EntriesIn(dir) == (ok ? 2u : 1u)); // no temporary left behind

    // Whatever our compressor makes comes back byte for byte.
    const std::vector<std::uint8_t> packed = CompressSzdd(std::span(data, size), 'E');
    fuzz::WriteBytes(source, packed.data(), packed.size());
    FUZZ_CHECK(ExpandFile(source, target));
    const std::string back = fuzz::ReadBytes(target);
    FUZZ_CHECK(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));
    return 0;
}
