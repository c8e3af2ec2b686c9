#include "platform/Registry.h"

#include "platform/Files.h"
#include "platform/UserFolders.h"

#include <strings.h>
#include <vector>

namespace platform {
namespace {

constexpr size_t MAX_REGISTRY_FILE = 1 << 20;

struct Line {
    std::string text; // the line as read (a CR before the line break kept), written back unchanged
    std::string name; // empty when the line holds no value
    std::string value;
};

// The file's lines; none when there is no file, nullopt when it is there but cannot be read
// (unreadable, not a plain file, or larger than any installation record).
std::optional<std::vector<Line>> ReadLines() {
    std::vector<Line> lines;
    auto bytes = ReadWholeFile(Registry::FilePath(), MAX_REGISTRY_FILE);
    if (!bytes) {
        std::error_code ec;
        if (std::filesystem::symlink_status(Registry::FilePath(), ec).type() !=
            std::filesystem::file_type::not_found) {
            return std::nullopt;
        }
        return lines;
    }
    std::string_view all(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        std::string_view text = all.substr(start, end - start);
        Line line;
        line.text = std::string(text);
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        size_t eq = text.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            line.name = std::string(text.substr(0, eq));
            line.value = std::string(text.substr(eq + 1));
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool SameName(const std::string& a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool Storable(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

} // namespace

std::filesystem::path Registry::FilePath() {
    return ConfigDir() / "registry.cfg";
}

std::optional<std::string> Registry::Get(std::string_view name) {
    const auto lines = ReadLines();
    if (!lines) {
        return std::nullopt;
    }
    for (const Line& line : *lines) {
        if (!line.name.empty() && SameName(line.name, name)) {
            return line.value;
        }
    }
    return std::nullopt;
}

bool Registry::Set(std::string_view name, std::string_view value) {
    if (name.empty() || !Storable(name) || !Storable(value) || name.find('=') != std::string_view::npos) {
        return false;
    }
    const auto lines = ReadLines();
    if (!lines) {
        return false; // a file that cannot be read is never replaced
    }
    std::string out;
    bool replaced = false;
    for (const Line& line : *lines) {
        if (!line.name.empty() && SameName(line.name, name)) {
            if (!replaced) {
                out.append(name).append("=").append(value).append("\n");
                replaced = true;
            }
            continue;
        }
        out.append(line.text).append("\n");
    }
    if (!replaced) {
        out.append(name).append("=").append(value).append("\n");
    }
    return WriteUserFile(ConfigDir(), FilePath(), out) == WriteStatus::Written;
}

} // namespace platform
