#include "flyer/atomic_file.h"
#include "setup/setup_app.h"
#include "setup/uninstall.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    porchlit::FailWritesPastTheSizeLimit(); // a write past ulimit -f is a failed copy, told in its box
    // The one word setup takes; the window ignores its command line.
    if (argc == 2 && std::strcmp(argv[1], "--uninstall") == 0)
        return porchlit::Uninstall(std::cout, std::cerr);
    porchlit::SetupApp app(argc, argv);
    return app.Run();
}
