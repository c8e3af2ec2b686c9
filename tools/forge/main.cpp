// forge --out DIR: writes a small, complete, deterministic install folder into DIR.
#include "Forge.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        }
    }
    if (!out) {
        std::fprintf(stderr, "usage: forge --out DIR\n");
        return 2;
    }
    forge::Install install;
    if (!forge::RunWriters(install)) {
        return 1;
    }
    return install.WriteTo(out) ? 0 : 1;
}
