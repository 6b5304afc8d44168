// Start of the main program with one document, up to its first painted
// view: a fresh process each time (cold start as a user sees it, less the
// disk cache). The program ends itself after that paint.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flyer/document.h"
#include "flyer/flyer_record.h"

extern char** environ;

namespace {

std::filesystem::path Document() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / ("porchlit-bench-" + std::to_string(::getpid()) + ".PLT");
        porchlit::DocumentState state;
        if (!porchlit::WriteDocument(p, porchlit::BuiltinDefaults(), state))
            std::abort();
        return p;
    }();
    return path;
}

void StartToFirstPaint(benchmark::State& state) {
    const std::string program = PORCHLIT_BIN_DIR "/porchlit";
    const std::string document = Document().string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("PORCHLIT_QUIT_AFTER_PAINT=1");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program, arg1 = document;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};

    for (auto _ : state) {
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start porchlit");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("porchlit did not end cleanly");
            break;
        }
    }
}
BENCHMARK(StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
