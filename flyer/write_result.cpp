/*
 * Turns a write's outcome into text, testing success first.
 */
#include "flyer/write_result.h"

#include <cstring>

namespace porchlit {

std::string WriteResult::Message() const {
    if (Ok)
        return "done";
    if (!Reason.empty())
        return std::string(Reason);
    if (Errno != 0)
        return std::strerror(Errno);
    // Reached by Failure(0) or Refused with an empty reason.
    return "the write failed";
}

} // namespace porchlit
