// porchlit-lz: makes the installer medium's compressed files and expands
// them the way the installer does.
#include "flyer/atomic_file.h"
#include "setup/lz_expand.h"
#include "setup/szdd_compress.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "porchlit-lz " PORCHLIT_VERSION "\n";
        return 0;
    }
    if (argc != 4 || (std::strcmp(argv[1], "compress") != 0 && std::strcmp(argv[1], "expand") != 0)) {
        std::cerr << "usage: porchlit-lz compress IN OUT\n"
                     "       porchlit-lz expand IN OUT\n";
        return 1;
    }
    if (std::strcmp(argv[1], "compress") == 0) {
        std::string error;
        if (!porchlit::CompressFile(argv[2], argv[3], error)) {
            std::cerr << "porchlit-lz: " << error << "\n";
            return 1;
        }
        return 0;
    }
    // Said apart from a damaged input: a directory or a missing file.
    std::string ignored;
    if (!porchlit::ReadRegularFile(argv[2], ignored)) {
        std::cerr << "porchlit-lz: cannot read " << argv[2] << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    if (!porchlit::ExpandFile(argv[2], argv[3])) {
        std::cerr << "porchlit-lz: cannot expand " << argv[2] << " into " << argv[3]
                  << " (damaged input, or the output cannot be written)\n";
        return 1;
    }
    return 0;
}
