// Fills the "~" slots of any message with any TAB-separated arguments: the result must stay
// inside the work buffer whatever the slots ask for. The first byte splits the input in two.
#include "app/CUnicodeString.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        LanguageManager::SetFileLoader([](const std::string&, std::vector<uint8_t>&) { return false; });
        return true;
    }();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const size_t split = data[0] % (size);
    std::u16string message;
    std::u16string arguments;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) {
            continue;
        }
        (i < split ? message : arguments).push_back(c);
    }
    CUnicodeString text(message.c_str());
    LanguageManager::getClilocStringWithArgs(text, arguments.c_str(), 500000);
    if (text.GetLength() >= LanguageManager::WORK_BUFFER_SIZE + 64) {
        __builtin_trap();
    }
    return 0;
}
