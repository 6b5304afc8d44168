#include "flyer/atomic_file.h"
#include "setup/setup_app.h"

int main(int argc, char** argv) {
    porchlit::FailWritesPastTheSizeLimit(); // a write past ulimit -f is a failed copy, told in its box
    porchlit::SetupApp app(argc, argv);     // the command line is not used
    return app.Run();
}
