// Settings text of any shape: every line through the key reader and appliers, and the key writer
// over the same text.
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "platform/UserFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <strings.h>

namespace {

std::filesystem::path root;

void RemoveRoot() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void Init() {
    static bool done = false;
    if (!done) {
        done = true;
        auto root = std::filesystem::temp_directory_path() / "korvane-fuzz-config";
        std::filesystem::create_directories(root);
        platform::SetUserFoldersRoot(root);
        std::atexit(RemoveRoot);
    }
}

// Search paths are a fixed table whose overflow is a deliberate stop; keep the fuzzer off it.
void DisarmSearchPathKey(std::string& text) {
    const std::string key = "FileManagerAddSearchPath";
    for (size_t i = 0; i + key.size() <= text.size(); ++i) {
        if (::strncasecmp(text.data() + i, key.data(), key.size()) == 0) {
            text[i] = '#';
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Init();
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    DisarmSearchPathKey(text);
    ResetSettingsForTests();
    FileManager::ResetForTests();
    applyConfigText(text, (mode & 1) != 0, (mode & 2) != 0);
    if (settings.LoginServer.size() > KVSettings::MAX_LOGIN_SERVERS ||
        settings.BackupLoginServer.size() > KVSettings::MAX_LOGIN_SERVERS ||
        settings.PlayerName.size() > KVSettings::NAME_LENGTH || settings.DefaultChar < 0 ||
        settings.DefaultChar > 4) {
        std::abort();
    }
    int id = ConfigDirectiveTable[mode % ConfigDirectiveCount].id;
    std::string line = std::string(ConfigDirectiveName(id)) + "=v\r\n";
    std::string out = rewriteConfigText(text, id, line, (mode & 4) != 0);
    if (out.size() > text.size() + line.size() + 2) {
        std::abort();
    }
    return 0;
}
