#pragma once
// A benchmark program that starts the program's services keeps their user folders (settings,
// cache, logs) under a temporary root for its run, as the tests do, so that a run never writes
// into the user's own folders. Use KORVANE_BENCHMARK_MAIN() in place of BENCHMARK_MAIN().
#include "platform/UserFolders.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace benchsupport {

class TempUserFolders {
public:
    TempUserFolders() {
        std::random_device random;
        root = std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(random()));
        std::filesystem::create_directories(root);
        platform::SetUserFoldersRoot(root);
    }
    ~TempUserFolders() {
        platform::SetUserFoldersRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;

private:
    std::filesystem::path root;
};

} // namespace benchsupport

#define KORVANE_BENCHMARK_MAIN()                                                                             \
    int main(int argc, char** argv) {                                                                        \
        benchsupport::TempUserFolders folders;                                                               \
        benchmark::Initialize(&argc, argv);                                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {                                            \
            return 1;                                                                                        \
        }                                                                                                    \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
