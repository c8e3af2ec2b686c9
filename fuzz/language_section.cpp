// Reads any bytes as a language section and asks it for strings and frames; a malformed section
// is logged and refused instead of ending the run. The same bytes, read as UTF-16, are also a
// message and its TAB-separated arguments whose "~" slots are filled: the result must stay
// inside the work buffer whatever the slots ask for.
#include "app/CUnicodeString.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void ReadSection(const uint8_t* data, size_t size) {
    LanguageSection section;
    if (!section.parse(data, size, "fuzz.enu")) {
        return;
    }
    const int count = section.getCount();
    for (int n : {-1, 0, 1, count - 1, count, 567, 1000}) {
        if (CUnicodeString* s = section.getStr(n, true)) {
            (void)s->GetLength();
        }
    }
    int index = 0;
    for (int frame : {0, 50, 1000}) {
        section.getStrForFrame(frame, index);
    }
}

void FillSlots(const uint8_t* data, size_t size) {
    if (size < 1) {
        return;
    }
    const size_t split = data[0] % size;
    std::u16string message;
    std::u16string arguments;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c != 0) {
            (i < split ? message : arguments).push_back(c);
        }
    }
    CUnicodeString text(message.c_str());
    LanguageManager::getClilocStringWithArgs(text, arguments.c_str(), 500000);
    if (text.GetLength() >= LanguageManager::WORK_BUFFER_SIZE + 64) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        LanguageManager::SetMalformedFilesFatal(false);
        // Slots naming other messages find no files.
        LanguageManager::SetFileLoader([](const std::string&, std::vector<uint8_t>&) { return false; });
        return true;
    }();
    (void)ready;
    ReadSection(data, size);
    FillSlots(data, size);
    return 0;
}
