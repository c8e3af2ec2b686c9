// "langcode.iff" of any contents read as the table of supported languages, then the user's
// language chosen from it: a malformed file is logged and refused, never a crash, and every entry
// read has a code of at most three characters.
#include "app/KVReport.h"
#include "app/LanguageManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        LanguageManager::SetMalformedFilesFatal(false);
        return true;
    }();
    (void)ready;
    LanguageManager::shutdown();
    const std::vector<uint8_t> file(data, data + size);
    LanguageManager::SetFileLoader([&file](const std::string& name, std::vector<uint8_t>& bytes) {
        if (name != "language\\langcode.iff") {
            return false;
        }
        bytes = file;
        return true;
    });
    // The system's language: the last three bytes, so that inputs can name a language they hold.
    std::string system;
    for (size_t i = size < 3 ? 0 : size - 3; i < size; ++i) {
        system.push_back(data[i] ? static_cast<char>(data[i]) : 'x');
    }
    LanguageManager::SetSystemLanguageForTests(system);
    if (LanguageManager::loadLanguageCodes()) {
        LanguageManager::setLanguageDefaults();
        (void)LanguageManager::getLanguageNumber(system.c_str());
        (void)LanguageManager::getLanguageNumber(nullptr);
        // Without the default language ("enu") the name and the extension are deliberate stops
        // of the program; the fuzzer asks for them only when the file has it.
        const auto& codes = LanguageManager::getLanguageCodes();
        const bool hasDefault = std::any_of(codes.begin(), codes.end(), [](const LanguageCode& entry) {
            return std::strcmp(entry.code, LanguageManager::DEFAULT_CODE) == 0;
        });
        if (hasDefault) {
            (void)LanguageManager::getLanguageName();
            (void)LanguageManager::getDefaultFileExtension();
        }
    }
    for (const LanguageCode& entry : LanguageManager::getLanguageCodes()) {
        if (entry.code[3] != 0 || std::strlen(entry.code) > 3) {
            std::abort();
        }
    }
    LanguageManager::SetFileLoader(nullptr);
    return 0;
}
