#pragma once
// The program's installation record: a small text file "registry.cfg" in the config folder with
// one "Name=value" line per value (for example "ExePath=/opt/korvane/" and "InstCDPath=/mnt/cd/").
// Values below a key are named with the key in front, such as "HWProfile\processorType". Names
// are matched without regard to case. The file is rewritten atomically when a value changes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Registry {
public:
    static std::filesystem::path FilePath();
    // The value of name, or nullopt when the file or the value is missing.
    static std::optional<std::string> Get(std::string_view name);
    // Sets (adds or replaces) one value; false when the name or value cannot be stored (line
    // breaks or "=" in the name), or the file is there but cannot be read (it is left alone) or
    // cannot be written.
    static bool Set(std::string_view name, std::string_view value);
};

} // namespace platform
