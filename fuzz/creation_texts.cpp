// The profession and starting-place texts as language sections of any bytes: the descriptions
// are looked up for every number the screens ask for, within the section, and every starting
// place's text.
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "screens/CVelmMapGump.h"
#include "screens/ProfessionGump.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
constexpr int kDescriptionsAsked = 256;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        LanguageManager::SetMalformedFilesFatal(false);
        return true;
    }();
    (void)ready;
    LanguageSection section;
    if (!section.parse(data, size, "fuzz")) {
        return 0;
    }
    // Each look-up walks the section for its end mark, so the numbers asked are the screens'
    // own range (the first few hundred) and the section's last few, not every entry.
    const int count = section.getCount();
    for (int n = -2; n <= count + 2; ++n) {
        if (n > kDescriptionsAsked && n < count - 2) {
            n = count - 3; // the loop steps on to count - 2
        }
        (void)ProfessionDescription(&section, n);
    }
    for (int place = -1; place <= kCityCount; ++place) {
        (void)CityDescription(&section, place);
    }
    return 0;
}
