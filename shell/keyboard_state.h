#pragma once

#include <optional>

namespace porchlit {

struct LockState {
    bool Caps = false;
    bool Num = false;
    bool Scroll = false;
};

// The keyboard's lock lights where the platform tells them (X11's XKB);
// nothing elsewhere, for instance offscreen.
std::optional<LockState> QueryLockState();

} // namespace porchlit
