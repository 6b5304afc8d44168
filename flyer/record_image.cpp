/*
 * Converts a FlyerRecord to and from a byte image whose layout does not depend on the host's byte
 * order or struct padding. ToImage and FromImage walk the same RecordFields() table in opposite
 * directions, so a field kind has to be handled alike in both. The group functions build images
 * first and then work on a byte range of them, while FontEqual compares two structs member by
 * member.
 */
#include "flyer/record_image.h"

#include <cstring>

namespace porchlit {
namespace {

// Lowest byte first, whatever the host's order: 0x1234 with width 2 gives 34 12. Bits above width
// bytes are dropped.
void PutLE(std::uint8_t* out, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t GetLE(const std::uint8_t* in, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

} // namespace

RecordImage ToImage(const FlyerRecord& record) {
    // Starting from zeros gives any byte that no field covers a fixed value.
    RecordImage image{};
    for (const FieldInfo& f : RecordFields()) {
        const auto* src = static_cast<const unsigned char*>(FieldStorage(record, f));
        std::uint8_t* out = image.data() + f.Offset;
        switch (f.Kind) {
        case FieldKind::Text:
        case FieldKind::FaceName:
            // The full width is copied, not just the text up to its NUL, so leftover bytes behind
            // the NUL also count in GroupEqual.
            std::memcpy(out, src, f.Width);
            break;
        case FieldKind::Flag:
        case FieldKind::Word: {
            std::uint16_t v;
            // Copying into a local reads the value in host order without assuming that src is
            // aligned.
            std::memcpy(&v, src, 2);
            PutLE(out, v, 2);
            break;
        }
        case FieldKind::Int16: {
            std::int16_t v;
            std::memcpy(&v, src, 2);
            PutLE(out, static_cast<std::uint16_t>(v), 2);
            break;
        }
        case FieldKind::Color: {
            std::uint32_t v;
            std::memcpy(&v, src, 4);
            PutLE(out, v, 4);
            break;
        }
        case FieldKind::Byte:
            out[0] = *src;
            break;
        }
    }
    return image;
}

FlyerRecord FromImage(std::span<const std::uint8_t, RecordSize> image) {
    FlyerRecord record{};
    for (const FieldInfo& f : RecordFields()) {
        auto* dst = static_cast<unsigned char*>(FieldStorage(record, f));
        const std::uint8_t* in = image.data() + f.Offset;
        switch (f.Kind) {
        case FieldKind::Text:
        case FieldKind::FaceName:
            std::memcpy(dst, in, f.Width);
            break;
        case FieldKind::Flag:
        case FieldKind::Word: {
            auto v = static_cast<std::uint16_t>(GetLE(in, 2));
            std::memcpy(dst, &v, 2);
            break;
        }
        case FieldKind::Int16: {
            // The value is narrowed to 16 unsigned bits before it becomes signed: bytes FE FF give
            // 0xFFFE, which is -2.
            auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLE(in, 2)));
            std::memcpy(dst, &v, 2);
            break;
        }
        case FieldKind::Color: {
            auto v = static_cast<std::uint32_t>(GetLE(in, 4));
            std::memcpy(dst, &v, 4);
            break;
        }
        case FieldKind::Byte:
            *dst = in[0];
            break;
        }
    }
    return record;
}

// The group's bytes are moved to the front and zeros fill the rest, so two results for the same
// group can be compared as whole arrays. Offset + Size must stay within RecordSize; it is not
// checked here.
std::array<std::uint8_t, RecordSize> GroupBytes(const FlyerRecord& record, GroupInfo group) {
    RecordImage image = ToImage(record);
    std::array<std::uint8_t, RecordSize> out{};
    std::memcpy(out.data(), image.data() + group.Offset, group.Size);
    return out;
}

bool GroupEqual(const FlyerRecord& a, const FlyerRecord& b, GroupInfo group) {
    RecordImage ia = ToImage(a), ib = ToImage(b);
    return std::memcmp(ia.data() + group.Offset, ib.data() + group.Offset, group.Size) == 0;
}

// The whole FaceName array is compared, including what follows its NUL.
bool FontEqual(const FontSpec& a, const FontSpec& b) {
    return std::memcmp(a.FaceName, b.FaceName, sizeof a.FaceName) == 0 && a.Color == b.Color &&
           a.PointSize == b.PointSize && a.Style == b.Style && a.CharSet == b.CharSet;
}

} // namespace porchlit
