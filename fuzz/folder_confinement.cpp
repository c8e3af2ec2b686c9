// Folder names from outside (account, shard and character names, and a file name) made into the
// character's folder: every component is sanitised to exactly one entry, and the result stays
// under the config folder whatever the names hold.
#include "app/CharacterFolder.h"
#include "app/Settings.h"
#include "platform/UserFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// One sanitised component: not empty, no separator or control character, no leading dot.
void CheckComponent(std::string_view raw) {
    const std::string name = platform::SanitizeFolderName(raw);
    if (name.empty() || name[0] == '.') {
        std::abort();
    }
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) {
            std::abort();
        }
    }
}

// Whether path lies strictly under root, lexically.
bool Under(const std::filesystem::path& path, const std::filesystem::path& root) {
    const std::filesystem::path relative =
        path.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

} // namespace

// The input holds the four names separated by NUL bytes: account, shard, character, file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::string_view names[4];
    std::string_view rest = all;
    for (int i = 0; i < 4 && !rest.empty(); ++i) {
        const size_t end = rest.find('\0');
        names[i] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    for (std::string_view name : names) {
        CheckComponent(name);
    }
    settings.AcctID.assign(names[0]);
    settings.PlayerName.assign(names[2]);
    CharacterFolder::setShardName(std::string(names[1]));
    const std::filesystem::path config = platform::ConfigDir();
    const std::string file(names[3]);
    const auto folder = CharacterFolder::folder();
    const auto path = CharacterFolder::path(file.c_str());
    if (CharacterFolder::inUse() != (!names[1].empty() && !names[2].empty())) {
        std::abort();
    }
    if (folder && !Under(*folder, config)) {
        std::abort();
    }
    if (path && (!Under(*path, config) || (folder && !Under(*path, *folder)))) {
        std::abort();
    }
    // A file of the character's lies directly in the character's folder.
    if (path && folder && path->parent_path() != *folder) {
        std::abort();
    }
    if (CharacterFolder::inUse() && !file.empty() && (!folder || !path)) {
        std::abort(); // sanitised names always make a folder
    }
    return 0;
}
