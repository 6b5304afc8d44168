#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace porchlit {

// SZDD, the format the installer medium's files are stored in: the header
// "SZDD" 88 F0 27 33, mode 'A', the file name's last character, the 32-bit
// length; then LZSS over a 4096-byte window of spaces written from 0xFF0.
std::vector<std::uint8_t> CompressSzdd(std::span<const std::uint8_t> data, char lastChar);

// Compresses `in` into `out` (written whole or not at all); the header keeps
// the last character of `in`'s name. On failure `error` says why.
bool CompressFile(const std::filesystem::path& in, const std::filesystem::path& out, std::string& error);

} // namespace porchlit
