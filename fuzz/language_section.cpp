// Reads any bytes as a language section, and then asks it for strings, frames and keys; a
// malformed section is logged and refused instead of ending the run.
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        LanguageManager::SetMalformedFilesFatal(false);
        return true;
    }();
    (void)ready;
    LanguageSection section;
    if (section.parse(data, size, "fuzz.enu")) {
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
    return 0;
}
