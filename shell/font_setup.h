#pragma once

#include <thread>

namespace porchlit {

// Reads the system's font configuration (fontconfig's files and caches) on
// a thread of its own while the window program's application object is
// being made: that mostly waits on the display server, and so leaves the
// CPU free. (Offscreen, as porchlit-render runs, the application object
// takes a few milliseconds and gains nothing by it.) Wait before the first
// text is laid out; were Qt to look for the configuration while it is still
// being read, fontconfig would read it a second time.
class FontSetupAhead {
public:
    FontSetupAhead();
    ~FontSetupAhead() { Wait(); }
    FontSetupAhead(const FontSetupAhead&) = delete;
    FontSetupAhead& operator=(const FontSetupAhead&) = delete;

    // Until the configuration is read.
    void Wait();

private:
    std::thread Thread;
};

} // namespace porchlit
