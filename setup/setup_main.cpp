#include "setup/setup_app.h"

int main(int argc, char** argv) {
    porchlit::SetupApp app(argc, argv); // the command line is not used
    return app.Run();
}
