#include "app/CharacterFolder.h"

#include "app/Settings.h"
#include "platform/UserFolders.h"

namespace {
std::string shardName;
}

void CharacterFolder::setShardName(const std::string& name) {
    shardName = name;
}

const std::string& CharacterFolder::getShardName() {
    return shardName;
}

bool CharacterFolder::inUse() {
    return !shardName.empty() && !settings.PlayerName.empty();
}

std::optional<std::filesystem::path> CharacterFolder::folder() {
    if (!inUse()) {
        return std::nullopt;
    }
    return platform::ConfinedPath(platform::ConfigDir(),
                                  {"Desktop", settings.AcctID, shardName, settings.PlayerName});
}

std::optional<std::filesystem::path> CharacterFolder::path(const char* fileName) {
    if (!fileName || !*fileName) {
        return std::nullopt;
    }
    if (!inUse()) {
        return std::nullopt;
    }
    return platform::ConfinedPath(platform::ConfigDir(),
                                  {"Desktop", settings.AcctID, shardName, settings.PlayerName, fileName});
}

void CharacterFolder::ResetForTests() {
    shardName.clear();
}
