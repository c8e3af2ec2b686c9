/*
 * Builds the paths of one character's files from the shard name kept here and the account and
 * player names in the settings. The names are read again on each call, so a path follows any
 * change to them. Building a path touches no folder; only pathForWriting creates the folders,
 * walking down from the config folder.
 */
#include "app/CharacterFolder.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/UserFolders.h"

#include <system_error>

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

std::optional<std::filesystem::path> CharacterFolder::pathForWriting(const char* fileName) {
    std::optional<std::filesystem::path> file = path(fileName);
    if (!file) {
        return std::nullopt;
    }
    const std::filesystem::path root = platform::ConfigDir();
    // Only the part below the config folder is walked, so the config folder itself is neither
    // checked nor created here.
    const std::filesystem::path relative = file->parent_path().lexically_relative(root);
    std::filesystem::path at = root;
    for (const std::filesystem::path& part : relative) {
        at /= part;
        std::error_code ec;
        // symlink_status looks at the entry itself and does not follow a link, so a link to a
        // folder is not reported as a directory and is refused below. An entry whose status cannot
        // be read is refused the same way.
        const std::filesystem::file_status st = std::filesystem::symlink_status(at, ec);
        if (st.type() == std::filesystem::file_type::not_found) {
            // create_directory returns false without an error when the folder already exists, for
            // instance because another process just made it; only a set error code counts as
            // failure.
            if (!std::filesystem::create_directory(at, ec) && ec) {
                KVReport::warning("CharacterFolder::pathForWriting: cannot create folder '%s'.\n",
                                  at.string().c_str());
                return std::nullopt;
            }
        } else if (st.type() != std::filesystem::file_type::directory) {
            // A link could lead the character's files out of the config folder.
            KVReport::warning("CharacterFolder::pathForWriting: '%s' is not a plain folder; not written.\n",
                              at.string().c_str());
            return std::nullopt;
        }
    }
    return file;
}

void CharacterFolder::ResetForTests() {
    shardName.clear();
}
