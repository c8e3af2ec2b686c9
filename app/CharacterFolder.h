#pragma once
// Where the files of one character live: "Desktop/<account>/<shard>/<character>/" below the
// player's config folder, from the account name (AcctID), the chosen shard's name and the
// character name (PlayerName). The names come from outside (the player and the login server),
// so each becomes one sanitised folder name and the result is checked to stay below the config
// folder. With an empty shard or character name there are no per-character files.
#include <filesystem>
#include <optional>
#include <string>

class CharacterFolder {
public:
    // The chosen shard's name (set by the shard choice; empty before one is chosen).
    static void setShardName(const std::string& name);
    static const std::string& getShardName();

    // True when both the shard name and PlayerName are non-empty.
    static bool inUse();
    // The character's folder, or nullopt when none is in use (or it would leave the config folder).
    static std::optional<std::filesystem::path> folder();
    // The path of a file of the character, e.g. path("kv.cfg").
    static std::optional<std::filesystem::path> path(const char* fileName);
    // As path, for writing: the character's folders are made first, one at a time below the config
    // folder, and a link or a file met on the way refuses the path (nullopt, after a warning).
    static std::optional<std::filesystem::path> pathForWriting(const char* fileName);

    static void ResetForTests();
};
