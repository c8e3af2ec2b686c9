// An installation record ("registry.cfg") of any contents: values are looked up, then one is set
// from the input's own bytes. A value that can be stored must read back unchanged, one that cannot
// must be refused, and every other value must keep reading the same after the rewrite.
#include "platform/Registry.h"
#include "fuzz/FuzzUserRoot.h"
#include "platform/UserFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

void Init() {
    static bool done = false;
    if (!done) {
        done = true;
        fuzzsupport::UseTemporaryUserRoot("registry");
    }
}

bool Storable(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Init();
    if (size < 2) {
        return 0;
    }
    // The first two bytes split the rest into the name, the value and the file.
    const std::string_view all(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t nameLength = data[0] % 16 < all.size() ? data[0] % 16 : all.size();
    const std::string_view name = all.substr(0, nameLength);
    const size_t valueLength =
        data[1] % 32 < all.size() - nameLength ? data[1] % 32 : all.size() - nameLength;
    const std::string_view value = all.substr(nameLength, valueLength);
    const std::string_view file = all.substr(nameLength + valueLength);

    std::filesystem::create_directories(platform::ConfigDir());
    {
        std::ofstream out(platform::Registry::FilePath(), std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    // Values named in the file, looked up before and after the rewrite.
    const char* kOthers[] = {"ExePath", "InstCDPath", "HWProfile\\processorType", "a", "A="};
    std::optional<std::string> before[std::size(kOthers)];
    for (size_t i = 0; i < std::size(kOthers); ++i) {
        before[i] = platform::Registry::Get(kOthers[i]);
    }
    (void)platform::Registry::Get(name);

    const bool storable =
        !name.empty() && Storable(name) && Storable(value) && name.find('=') == std::string_view::npos;
    const bool stored = platform::Registry::Set(name, value);
    if (stored != storable) {
        std::abort();
    }
    if (!stored) {
        return 0;
    }
    const std::optional<std::string> back = platform::Registry::Get(name);
    if (!back || *back != value) {
        std::abort();
    }
    for (size_t i = 0; i < std::size(kOthers); ++i) {
        if (::strcasecmp(kOthers[i], std::string(name).c_str()) == 0) {
            continue;
        }
        if (platform::Registry::Get(kOthers[i]) != before[i]) {
            std::abort();
        }
    }
    return 0;
}
