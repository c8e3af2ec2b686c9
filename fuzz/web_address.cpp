// Web addresses from outside (server gumps and packets ask for pages): the check accepts only
// http and https addresses with a host and no spaces or control characters, and an accepted one
// goes to xdg-open as one argument, never through a shell. No program is started here.
#include "platform/Spawn.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Call {
    std::string program;
    std::vector<std::string> arguments;
    int count = 0;
};

Call& LastCall() {
    static Call call;
    return call;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        platform::SetSpawnerForTests(
            [](const std::string& program, const std::vector<std::string>& arguments) {
                Call& call = LastCall();
                call.program = program;
                call.arguments = arguments;
                ++call.count;
                return std::optional<platform::ProcessId>(4242);
            });
        return true;
    }();
    (void)ready;
    const std::string url(reinterpret_cast<const char*>(data), size);
    const bool accepted = platform::IsWebAddress(url);
    if (accepted) {
        const std::string_view view(url);
        const size_t hostStart = view.starts_with("https://") ? 8 : 7;
        if (!(view.starts_with("http://") || view.starts_with("https://")) || view.size() <= hostStart) {
            std::abort();
        }
        for (char c : view) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u <= 0x20 || u == 0x7F) {
                std::abort();
            }
        }
    }
    const int before = LastCall().count;
    const bool opened = platform::OpenWebPage(url);
    const Call& call = LastCall();
    // A refused address starts nothing; an opened one started xdg-open (wherever it was found)
    // with the address as its one argument.
    if ((opened && !accepted) || (!accepted && call.count != before)) {
        std::abort();
    }
    if (opened && (call.count != before + 1 || std::filesystem::path(call.program).filename() != "xdg-open" ||
                   call.arguments.size() != 1 || call.arguments[0] != url)) {
        std::abort();
    }
    return 0;
}
