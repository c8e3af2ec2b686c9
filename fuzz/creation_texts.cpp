// The profession and starting-place texts as language sections of any bytes: the descriptions
// are looked up for every number the screens ask for, within the section.
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "screens/CVelmMapGump.h"
#include "screens/ProfessionGump.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    for (int n = -2; n <= section.getCount() + 2; ++n) {
        (void)ProfessionDescription(&section, n);
    }
    for (int place = -1; place <= kCityCount; ++place) {
        (void)CityDescription(&section, place);
    }
    return 0;
}
