// Linked into every fuzz target: before the first input, the process gets user folders of its
// own in memory, and the report log goes nowhere (a target writes thousands of report lines a
// second; kept, the log would fill the memory file system over a long run).
#include "fuzz/FuzzUserRoot.h"
#include "platform/UserFolders.h"

#include <filesystem>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string name = "target";
    if (argc && *argc > 0 && argv && *argv && (*argv)[0]) {
        name = std::filesystem::path((*argv)[0]).filename().string();
    }
    fuzzsupport::UseTemporaryUserRoot(name);
    const std::filesystem::path state = platform::StateDir();
    for (const char* log : {"KVReport0.log", "KVReport1.log", "KVErrata0.log", "KVErrata1.log"}) {
        std::error_code ec;
        std::filesystem::create_symlink("/dev/null", state / log, ec);
    }
    return 0;
}
