// The floor under a batch of separate files: COUNT copies of SAMPLE written
// into FOLDER as porchlit-render --output-dir writes its files (the same
// ReplaceFilesAtomically, in lots of 16), with nothing drawn. What the
// file system charges for a file of its own, which a page of one combined
// file never pays. Prints the process's CPU seconds, user and system, as
// the batch overlaps the waits for the disk with its drawing and pays only
// the CPU (bench/batch_ratios.py, separate-floor).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flyer/atomic_file.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SAMPLE COUNT FOLDER\n", argv[0]);
        return 2;
    }
    std::string bytes;
    if (!porchlit::ReadRegularFile(argv[1], bytes)) {
        std::perror(argv[1]);
        return 1;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    const std::filesystem::path folder = argv[3];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    constexpr long Lot = 16; // as the batch's write queue hands them over
    for (long first = 0; first < count; first += Lot) {
        std::vector<porchlit::BatchFile> files;
        for (long i = first; i < std::min(count, first + Lot); ++i)
            files.push_back(
                {folder / ("floor-" + std::to_string(i + 1) + ".pdf"), bytes, porchlit::WriteResult::Success()});
        porchlit::ReplaceFilesAtomically(files);
        for (const porchlit::BatchFile& file : files)
            if (!file.Result) {
                std::fprintf(stderr, "%s: %s\n", file.Path.c_str(), file.Result.Message().c_str());
                return 1;
            }
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::printf("%.6f\n", seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return 0;
}
