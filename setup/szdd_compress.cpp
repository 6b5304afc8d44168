/*
 * Packs a file into the SZDD format: a header, then groups of one control byte and up to eight
 * items, each a literal byte or a two-byte reference into a 4096-byte window. Matches are found
 * through hash chains of three-byte sequences, and data positions are inserted as the packer
 * passes them, so candidates lie behind the current one. CompressFile checks the size and the
 * target directory around that and reports failures in words.
 */
#include "setup/szdd_compress.h"

#include "flyer/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace porchlit {

namespace {

constexpr std::size_t WindowSize = 4096;
constexpr std::size_t MinMatch = 3;
// A reference keeps its length minus 3 in four bits, so 15 + 3 = 18 is the longest.
constexpr std::size_t MaxMatch = 18;
constexpr std::size_t MaxDistance = WindowSize - 1;
constexpr std::size_t StartPosition = 0xFF0;
constexpr int HashBits = 14;
constexpr int MaxChain = 256; // enough for a good match; the medium is small

// Needs three readable bytes at p. Different sequences may share a value; the match loop compares
// the bytes themselves, so a collision cannot yield a wrong match.
std::size_t Hash(const std::uint8_t* p) {
    return ((static_cast<std::size_t>(p[0]) << 10) ^ (static_cast<std::size_t>(p[1]) << 5) ^ p[2]) &
           ((1u << HashBits) - 1);
}

} // namespace

std::vector<std::uint8_t> CompressSzdd(std::span<const std::uint8_t> data, char lastChar) {
    std::vector<std::uint8_t> out = {'S',  'Z',  'D',  'D', 0x88,
                                     0xF0, 0x27, 0x33, 'A', static_cast<std::uint8_t>(lastChar)};
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));

    // The decoder's window starts as spaces: model that as a run of spaces
    // before the data, so matches may reach back into it. Position b of this
    // buffer lands at window position (b + 0xFF0) mod 4096.
    std::vector<std::uint8_t> buf(WindowSize + data.size(), ' ');
    if (!data.empty())
        std::memcpy(buf.data() + WindowSize, data.data(), data.size());
    const std::size_t end = buf.size();

    std::vector<std::int32_t> head(std::size_t{1} << HashBits, -1);
    std::vector<std::int32_t> prev(end, -1);
    auto insert = [&](std::size_t b) {
        if (b + MinMatch > end)
            return;
        const std::size_t h = Hash(&buf[b]);
        prev[b] = head[h];
        head[h] = static_cast<std::int32_t>(b);
    };
    for (std::size_t b = 0; b < WindowSize; ++b)
        insert(b);

    std::size_t controlAt = 0;
    // Starting full makes the first item open a control byte, and empty input ends as the header
    // alone.
    int items = 8;
    std::size_t i = WindowSize;
    while (i < end) {
        if (items == 8) {
            controlAt = out.size();
            out.push_back(0);
            items = 0;
        }
        std::size_t bestLength = 0, bestFrom = 0;
        if (i + MinMatch <= end) {
            const std::size_t limit = std::min(MaxMatch, end - i);
            int chain = MaxChain;
            for (std::int32_t c = head[Hash(&buf[i])]; c >= 0 && chain-- > 0; c = prev[c]) {
                const auto from = static_cast<std::size_t>(c);
                // Chains run from newest to oldest, so once one candidate is too far back, the
                // rest are too.
                if (i - from > MaxDistance)
                    break;
                std::size_t n = 0;
                // Overlap is fine: the decoder copies byte by byte.
                while (n < limit && buf[from + n] == buf[i + n])
                    ++n;
                if (n > bestLength) {
                    bestLength = n;
                    bestFrom = from;
                    if (n == limit)
                        break;
                }
            }
        }
        if (bestLength >= MinMatch) {
            // A match from the first data byte, buffer position 4096, with length 5 gives pos
            // 0xFF0 and the bytes F0 F2: the low eight bits, then the high four beside length
            // minus 3.
            const std::size_t pos = (bestFrom + StartPosition) & (WindowSize - 1);
            out.push_back(static_cast<std::uint8_t>(pos & 0xFF));
            out.push_back(static_cast<std::uint8_t>(((pos >> 4) & 0xF0) | (bestLength - MinMatch)));
            // Positions inside the match go in too, so later matches can start there.
            for (std::size_t k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            // A set bit marks a literal, a clear one a reference. The byte is reached by index
            // because push_back may move the vector's storage.
            out[controlAt] |= static_cast<std::uint8_t>(1u << items);
            out.push_back(buf[i]);
            insert(i);
            ++i;
        }
        ++items;
    }
    return out;
}

bool CompressFile(const std::filesystem::path& in, const std::filesystem::path& out, std::string& error) {
    std::string bytes;
    if (!ReadRegularFile(in, bytes)) {
        error = "cannot read " + in.string() + ": " + std::strerror(errno);
        return false;
    }
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    // The header's length is 32 bits, and common expanders take it as signed.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        error = in.string() + " is too large for SZDD";
        return false;
    }
    const std::string name = in.filename().string();
    const std::vector<std::uint8_t> packed = CompressSzdd(data, name.empty() ? '\0' : name.back());

    // A bare file name has an empty parent path, which here stands for the current directory.
    const std::filesystem::path dir = out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "cannot write " + out.string() + ": no directory " + dir.string();
        return false;
    }
    const WriteResult written =
        ReplaceFileAtomically(out, std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()), 0644);
    if (!written) {
        error = out.string() + ": " + written.Message();
        return false;
    }
    return true;
}

} // namespace porchlit
