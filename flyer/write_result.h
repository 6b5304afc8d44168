#pragma once

#include <string>
#include <string_view>

namespace porchlit {

// How a write ended. A failure carries the system's error number, or a
// reason of ours when the system reported none (a target that is no regular
// file, say). The caller decides what to tell the user.
struct [[nodiscard]] WriteResult {
    bool Ok = true;
    int Errno = 0;
    std::string_view Reason; // ours, a static text; empty when Errno says it

    static WriteResult Success() { return {}; }
    static WriteResult Failure(int error) { return {false, error, {}}; }
    static WriteResult Refused(std::string_view reason) { return {false, 0, reason}; }

    explicit operator bool() const { return Ok; }

    // One line for a person: our reason, else the system's text for Errno.
    std::string Message() const;
};

// Reasons of ours.
inline constexpr std::string_view NotRegularFileReason = "not a regular file";
inline constexpr std::string_view NoFileNameReason = "no file name";

} // namespace porchlit
