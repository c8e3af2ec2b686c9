// Search-path lines ("FileManagerAddSearchPath=") in settings text of any shape, applied over a
// started file manager: a path a line adds is in the list once, spelled as the line has it with
// "/" for "\", and the list stays inside its table. The table's end is a deliberate stop of the
// program, so the fuzzer keeps to five such lines per input (start-up adds up to four paths).
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "fuzz/FuzzUserRoot.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxLines = 5;

void Init() {
    static bool done = false;
    if (!done) {
        done = true;
        fuzzsupport::UseEmptyInstall("config-search-paths");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
    }
}

// The values of the search-path lines the reader will apply, in order; lines past the first
// kMaxLines of the key are disarmed in text. Lines end at CR, LF or CR LF, as the reader reads them.
std::vector<std::string> TakeSearchPathLines(std::string& text) {
    std::vector<std::string> values;
    int seen = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view key;
        std::string_view value;
        const std::string_view line = std::string_view(text).substr(pos, end - pos);
        if (ParseConfigLine(line, key, value) &&
            FindConfigDirective(key.data(), static_cast<int>(key.size())) ==
                ConfigKey::FileManagerAddSearchPath) {
            if (++seen > kMaxLines) {
                text[pos] = '#';
            } else if (!value.empty() && line.size() <= 255) {
                std::string path(value);
                std::replace(path.begin(), path.end(), '\\', '/');
                values.push_back(std::string(path.c_str())); // as the reader passes it: up to a NUL
            }
        }
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    return values;
}

// Puts the file manager and the settings back when an input ends, so that nothing of the input's
// stays allocated (libFuzzer looks for leaks, slowly, after every input that ends with more).
struct ResetAtEnd {
    ~ResetAtEnd() {
        FileManager::ResetForTests();
        ResetSettingsForTests();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Init();
    if (size == 0) {
        return 0;
    }
    const ResetAtEnd reset;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> added = TakeSearchPathLines(text);
    FileManager::ResetForTests();
    FileManager::startup();
    const int started = FileManager::getNumSearchPaths();
    ResetSettingsForTests();
    applyConfigText(text, (data[0] & 1) != 0, (data[0] & 2) != 0);

    const int count = FileManager::getNumSearchPaths();
    if (count >= FileManager::MAX_SEARCH_PATHS || count > started + static_cast<int>(added.size())) {
        std::abort();
    }
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const char* path = FileManager::getSearchPath(i);
        if (!path || std::strchr(path, '\\') ||
            std::strlen(path) >= FileManager::SearchPathInfo::MAX_PATH_LENGTH) {
            std::abort();
        }
        if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
            std::abort(); // a path is listed once
        }
        paths.emplace_back(path);
    }
    // A path a line adds is spelled as the line has it, with "/" for "\".
    for (int i = started; i < count; ++i) {
        if (std::find(added.begin(), added.end(), paths[static_cast<size_t>(i)]) == added.end()) {
            std::abort();
        }
    }
    return 0;
}
