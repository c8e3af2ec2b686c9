#pragma once
// Where the program keeps the player's files. Settings, desktop trees, macros, lists and the key
// file live under the config folder; the block-cache files under the cache folder; report and
// journal logs under the state folder; lock files under the runtime folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path ConfigDir();  // $XDG_CONFIG_HOME/korvane, default ~/.config/korvane
std::filesystem::path CacheDir();   // $XDG_CACHE_HOME/korvane, default ~/.cache/korvane
std::filesystem::path StateDir();   // $XDG_STATE_HOME/korvane, default ~/.local/state/korvane
std::filesystem::path RuntimeDir(); // $XDG_RUNTIME_DIR/korvane, default the cache folder

// Tests: put all four folders under one root (root/config, root/cache, ...). An empty path
// goes back to the environment's folders.
void SetUserFoldersRoot(const std::filesystem::path& root);

// Makes one folder-name component from outside text (an account, shard or character name):
// separators, "..", control characters and leading dots are replaced so the result names exactly
// one entry inside its parent. Never empty.
std::string SanitizeFolderName(std::string_view name);

// Joins sanitised components under root and checks that the result stays under root.
std::optional<std::filesystem::path> ConfinedPath(const std::filesystem::path& root,
                                                  std::initializer_list<std::string_view> components);

} // namespace platform
