/*
 * Gives the tests throwaway files and a check on a record's text. A TempDir owns a directory from
 * construction to destruction, and WriteFile and ReadFile move whole byte strings to and from
 * paths built with its slash operator.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "flyer/flyer_record.h"

// A fresh directory for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "porchlit-flyer-XXXXXX").string();
        // mkdtemp fills in the six X's inside the string itself, so pattern holds the real name
        // only after this call.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        Path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload taking an error code reports failure without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(std::string_view name) const { return Path / name; }

    std::filesystem::path Path;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every text field of the record ends inside its field.
inline bool AllTextsEnd(const porchlit::FlyerRecord& r) {
    for (const porchlit::FieldInfo& f : porchlit::RecordFields()) {
        const bool text = f.Kind == porchlit::FieldKind::Text || f.Kind == porchlit::FieldKind::FaceName;
        if (text && static_cast<const char*>(porchlit::FieldStorage(r, f))[f.Width - 1] != '\0')
            return false;
    }
    return true;
}
