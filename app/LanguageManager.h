#pragma once
// The supported languages (from langcode.iff), the user's language, the loaded language sections
// and the texts of numbered server messages ("cliloc" numbers) with their arguments. A global
// service: every member is static, and ResetForTests returns it to its state before start-up.
#include "app/CUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class LanguageSection;

struct LanguageCode {
    char code[4] = {}; // lower case
    uint8_t number = 0;
    std::string name;
    std::string country;
};

class LanguageManager {
public:
    static constexpr const char* DEFAULT_CODE = "enu";
    static constexpr int DEFAULT_NUMBER = 101;
    // The message-building work buffer, terminator included.
    static constexpr int WORK_BUFFER_SIZE = 512;
    static constexpr int MAX_ARGUMENTS = 64;
    // A cliloc string this long or longer is refused.
    static constexpr int MAX_CLILOC_LENGTH = 1024;
    // The largest language-code record read from langcode.iff.
    static constexpr uint32_t MAX_CODE_CHUNK = 1024;

    static void startup();
    static void shutdown();
    static bool isStarted();

    static bool loadLanguageCodes();
    static void setLanguageDefaults();
    // Takes the first three characters of the code as the user code.
    static void setUserLanguageCodeString(const char* code);

    // The entry of the user language (null before start-up).
    static const LanguageCode* getUserLanguageCode();
    static const char* getUserLanguageCodeString();
    static const char* getLanguageName();
    // The number of the entry with this code; the default's when none has it; for null the
    // user entry's (0 when there is none).
    static int getLanguageNumber(const char* code);
    static const char* getDefaultFileExtension();
    // Newest first; the default language stays last.
    static const std::vector<LanguageCode>& getLanguageCodes();

    static void preLoad();
    // A null code means the user language.
    static LanguageSection* loadSection(const char* fileName, const LanguageCode* code,
                                        const char* sectionName, bool force, bool reportMissing, bool exact);
    static LanguageSection* loadSection(const char* fileName, const char* code, const char* sectionName,
                                        bool force, bool reportMissing, bool exact);
    static LanguageSection* findSection(const char* fileName, const char* code, const char* sectionName,
                                        bool exact);
    static size_t getLoadedSectionCount();
    // Changes whenever a look-up could find another section than before (a section loaded or
    // dropped, the user language set, a reset); a caller that keeps a section checks it here.
    static uint64_t getSectionsVersion();

    // The text of message n, or an error text ending in n.
    static void getClilocString(CUnicodeString& out, int32_t n);
    // Fills the "~" slots of the message text with the TAB-separated arguments.
    static void getClilocStringWithArgs(CUnicodeString& text, const char16_t* arguments, int32_t n);

    // The three-letter code for a POSIX locale name such as "de_DE.UTF-8"; empty when unknown.
    static std::string LanguageCodeFromLocale(const char* locale);
    // The code of the system locale (LC_ALL, LC_MESSAGES, then LANG); empty when unknown.
    static std::string SystemLanguageCode();

    // Loads a whole file found by name (names use "\" as the separator). Replaceable for tests.
    using FileLoader = std::function<bool(const std::string& name, std::vector<uint8_t>& bytes)>;
    // A quiet load is one try of a search with more names to come: a file that is not there is
    // only a debug line, and the file manager's warnings are kept for the search's last name.
    static bool LoadFile(const std::string& name, std::vector<uint8_t>& bytes, bool quiet = false);
    static void SetFileLoader(FileLoader loader);
    // Malformed language files end the program (the default); tests and fuzzing turn it off, and
    // then such a file is logged and left unloaded.
    static void SetMalformedFilesFatal(bool fatal);
    static bool MalformedFilesFatal();
    // Tests: the system locale's code and the configured code, in place of the real ones.
    static void SetSystemLanguageForTests(std::optional<std::string> code);
    static void SetConfiguredLanguageForTests(std::optional<std::string> code);
    static void ResetForTests();
};
