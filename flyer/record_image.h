#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flyer/flyer_record.h"

namespace porchlit {

// The record's 1424-byte document image: every field of RecordFields()
// little-endian at its offset.
inline constexpr std::size_t RecordSize = 1424;
using RecordImage = std::array<std::uint8_t, RecordSize>;

RecordImage ToImage(const FlyerRecord& record);
FlyerRecord FromImage(std::span<const std::uint8_t, RecordSize> image);

struct GroupInfo {
    std::size_t Offset;
    std::size_t Size;
};
inline constexpr GroupInfo PropertyGroup{0, 432};
inline constexpr GroupInfo LoanGroup{432, 316};
inline constexpr GroupInfo IncludeGroup{748, 10};
inline constexpr GroupInfo SpecialGroup{758, 256};
inline constexpr GroupInfo FontsGroup{1014, 410};
inline constexpr std::size_t FontSpecSize = 41;

// A group's bytes, as the dialogs compare them before and after editing.
std::array<std::uint8_t, RecordSize> GroupBytes(const FlyerRecord& record, GroupInfo group);
bool GroupEqual(const FlyerRecord& a, const FlyerRecord& b, GroupInfo group);
bool FontEqual(const FontSpec& a, const FontSpec& b);

} // namespace porchlit
