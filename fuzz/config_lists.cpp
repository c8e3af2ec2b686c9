// Player data files of any shape: "ignore.lst", "kvbscene.lst" and "chardata.mul" read from the
// player's folder, then the obscenity filter over text from the same input.
#include "app/CharData.h"
#include "app/FileManager.h"
#include "app/WordLists.h"
#include "fuzz/FuzzUserRoot.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void Init() {
    static bool done = false;
    if (!done) {
        done = true;
        fuzzsupport::UseEmptyInstall("config-lists");
    }
}

void Put(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Init();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t third = size / 3;
    auto config = platform::ConfigDir();
    Put(config / "ignore.lst", bytes.substr(0, third));
    Put(config / "kvbscene.lst", bytes.substr(third, third));
    Put(config / "chardata.mul", bytes.substr(0, 2 * third));
    LoadLists();
    LoadCharData();
    if (ignoreList.size() > MAX_IGNORED_PLAYERS || obscenityList.size() > MAX_OBSCENE_WORDS) {
        std::abort();
    }
    for (const auto& word : obscenityList) {
        if (word.empty() || word.size() > MAX_OBSCENE_WORD_LENGTH) {
            std::abort();
        }
    }
    std::string text(bytes.substr(2 * third));
    FilterObscenity(text.data());
    std::u16string wide;
    for (char c : text) {
        if (c) {
            wide.push_back(static_cast<unsigned char>(c));
        }
    }
    FilterObscenityW(wide.data());
    // Nothing of this input's stays allocated: libFuzzer looks for leaks, slowly, after every
    // input that ends with more allocations than it began with.
    ResetWordListsForTests();
    ResetCharDataForTests();
    return 0;
}
