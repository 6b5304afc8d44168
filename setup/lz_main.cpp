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
    porchlit::FailWritesPastTheSizeLimit(); // a write past ulimit -f is told as "OUT: File too large"
    if (argc != 4 || (std::strcmp(argv[1], "compress") != 0 && std::strcmp(argv[1], "expand") != 0)) {
        std::cerr << "usage: porchlit-lz compress IN OUT\n"
                     "       porchlit-lz expand IN OUT\n"
                     "       porchlit-lz --version\n";
        return 1;
    }
    const std::string in = argv[2], out = argv[3];
    // Said apart from a damaged input: a directory or a missing file.
    std::string ignored;
    if (!porchlit::ReadRegularFile(in, ignored)) {
        std::cerr << "porchlit-lz: cannot read " << in << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    // Only a regular file is replaced: a FIFO, a directory or a device is
    // left as it is, and never opened.
    if (const porchlit::WriteResult target = porchlit::ReplaceableTarget(out); !target) {
        std::cerr << "porchlit-lz: " << out << ": " << target.Message() << "\n";
        return 1;
    }
    if (std::strcmp(argv[1], "compress") == 0) {
        std::string error;
        if (!porchlit::CompressFile(in, out, error)) {
            std::cerr << "porchlit-lz: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (!porchlit::ExpandFile(in, out)) {
        if (const int error = porchlit::LZWriteError(); error != 0)
            std::cerr << "porchlit-lz: " << out << ": " << std::strerror(error) << "\n";
        else
            std::cerr << "porchlit-lz: cannot expand " << in << " into " << out << " (damaged input)\n";
        return 1;
    }
    return 0;
}
