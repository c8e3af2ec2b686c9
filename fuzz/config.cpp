// Settings text of any shape: every line through the key reader and appliers, and the key writer
// over the same text.
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzUserRoot.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace {

void Init() {
    static bool done = false;
    if (!done) {
        done = true;
        fuzzsupport::UseEmptyInstall("config");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        // The settings text cannot change the file manager (its one key, the search path, is
        // disarmed below), so it starts once for the whole run.
        FileManager::startup();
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

// The keyed lines of a settings text other than those of one key, in order, as the reader sees
// them (lines end at CR, LF or CR LF).
std::vector<std::string> OtherKeyLines(std::string_view text, int id) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view key;
        std::string_view value;
        const std::string_view line = text.substr(pos, end - pos);
        if (ParseConfigLine(line, key, value) &&
            FindConfigDirective(key.data(), static_cast<int>(key.size())) != id) {
            lines.emplace_back(line);
        }
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    return lines;
}

// Puts the settings back when an input ends, so that nothing of the input's stays allocated
// (libFuzzer looks for leaks, slowly, after every input that ends with more allocations).
struct ResetSettingsAtEnd {
    ~ResetSettingsAtEnd() { ResetSettingsForTests(); }
};

std::string ReadAll(const std::filesystem::path& path) {
    const auto bytes = platform::ReadWholeFile(path, 1 << 20);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

} // namespace

// The first byte holds the flags: bits 0 and 1 for the reader, bit 2 for the writer's drop, bit 3
// asks for the round trip through the player's file. The next two bytes pick the key the writer
// rewrites and the key saved into the file; the settings text follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Init();
    if (size < 3) {
        return 0;
    }
    const ResetSettingsAtEnd reset;
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    DisarmSearchPathKey(text);
    ResetSettingsForTests();
    applyConfigText(text, (mode & 1) != 0, (mode & 2) != 0);
    if (settings.LoginServer.size() > KVSettings::MAX_LOGIN_SERVERS ||
        settings.BackupLoginServer.size() > KVSettings::MAX_LOGIN_SERVERS ||
        settings.PlayerName.size() > KVSettings::NAME_LENGTH || settings.DefaultChar < 0 ||
        settings.DefaultChar > 4) {
        std::abort();
    }
    int id = ConfigDirectiveTable[data[1] % ConfigDirectiveCount].id;
    std::string line = std::string(ConfigDirectiveName(id)) + "=v\r\n";
    std::string out = rewriteConfigText(text, id, line, (mode & 4) != 0);
    if (out.size() > text.size() + line.size() + 2) {
        std::abort();
    }

    // The same text as the player's settings file, one key saved with a value taken from the
    // text: whatever the value holds, no other key's line may change.
    if (!(mode & 8) || text.size() > 4096) {
        return 0;
    }
    const std::filesystem::path file = MainConfigWritePath();
    if (!platform::WriteFileAtomic(file, text)) {
        return 0;
    }
    const std::string value = text.substr(text.size() / 2, 40);
    const int saved = ConfigDirectiveTable[data[2] % ConfigDirectiveCount].id;
    saveMainConfigDirective(saved, value.c_str());
    if (OtherKeyLines(ReadAll(file), saved) != OtherKeyLines(text, saved)) {
        std::abort();
    }
    std::string stored;
    getKVCfgDirective(saved, stored);
    uint32_t address = 0;
    uint16_t port = 0;
    if (ParseNumericAddress(value.c_str(), address, port) &&
        (!IsNumericAddress(value.c_str()) || port == 0)) {
        std::abort();
    }
    return 0;
}
