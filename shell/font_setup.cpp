#include "shell/font_setup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace porchlit {

FontSetupAhead::FontSetupAhead() {
    try {
        Thread = std::thread([] { (void)FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration when it needs it.
    }
}

void FontSetupAhead::Wait() {
    if (Thread.joinable())
        Thread.join();
}

} // namespace porchlit
