/*
 * Keeps the language state of the whole program: the table of known languages, the user's
 * three-letter code and the sections loaded so far, and turns message numbers into text. Start-up
 * fills the table, settles the user code from the system locale or the configuration, and then
 * loads a first set of sections in that language. Message look-ups load further sections on demand
 * and fall back to the default language. Changes to the sections or the user code raise a version
 * counter, which holders of section pointers compare.
 */
#include "app/LanguageManager.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/Iff.h"
#include "app/KVReport.h"
#include "app/LanguageSection.h"
#include "app/WideStr.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>

namespace {

// One object, so that ResetForTests can restore the defaults by assigning a fresh State. shutdown
// clears less: the loader, the fatal switch and the overrides outlive it.
struct State {
    bool started = false;
    std::vector<LanguageCode> codes; // newest first
    char userCode[4] = {};
    // Owns the sections. Callers hold raw pointers to them, which stay valid as others are added
    // because each section is its own heap object.
    std::list<std::unique_ptr<LanguageSection>> sections; // newest first
    LanguageManager::FileLoader loader;
    bool malformedFatal = true;
    std::optional<std::string> systemOverride;
    std::optional<std::string> configuredOverride;
};

State& S() {
    static State state;
    return state;
}

// Outlives resets of the state, so that a section kept from before a reset never matches again.
uint64_t& SectionsVersion() {
    static uint64_t version = 0;
    return version;
}

// File names, codes and section names fold as the "C" locale folds them: A-Z only.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Two nulls are equal, null and an empty string are not. The loop ends with the shorter string, so
// the last comparison is what tells "en" from "enu".
bool SameNoCase(const char* a, const char* b) {
    if (!a || !b) {
        return a == b;
    }
    for (; *a && *b; ++a, ++b) {
        if (*a != *b && FoldAscii(*a) != FoldAscii(*b)) {
            return false;
        }
    }
    return *a == *b;
}

// The first three characters of a code, the way codes are compared and stored.
std::string Code3(const char* code) {
    std::string c = code ? code : "";
    if (c.size() > 3) {
        c.resize(3);
    }
    return c;
}

// Compares the whole code, so a longer one has to go through Code3 first. The newest entry wins,
// which lets a record from the file hide the built-in one. The pointer is good only until the
// table changes.
LanguageCode* FindCode(const char* code) {
    for (LanguageCode& entry : S().codes) {
        if (SameNoCase(entry.code, code)) {
            return &entry;
        }
    }
    return nullptr;
}

// The code configured with the UserLanguageCodeString key, empty when none is.
std::string ConfiguredLanguageCode() {
    if (S().configuredOverride) {
        return *S().configuredOverride;
    }
    std::string value;
    if (!getKVCfgDirective(static_cast<int>(ConfigKey::UserLanguageCodeString), value)) {
        return {};
    }
    return value;
}

void ReplaceWith(CUnicodeString& out, const char* error, int32_t n) {
    CUnicodeString text(error);
    text.AppendNumber(n);
    out.Assign(text);
}

// The result of message building, bounded by the work buffer.
class WorkBuffer {
public:
    // Characters past the limit are dropped without an error: of 512 places, 511 take text and the
    // last is left for the terminator.
    void Put(char16_t c) {
        if (used < LanguageManager::WORK_BUFFER_SIZE - 1) {
            text[used++] = c;
        }
    }
    void Put(const char16_t* s, int n) {
        for (int i = 0; i < n; ++i) {
            Put(s[i]);
        }
    }
    const char16_t* Text() {
        text[used] = 0;
        return text;
    }

private:
    char16_t text[LanguageManager::WORK_BUFFER_SIZE];
    int used = 0;
};

// Rows are tried from the top and an empty country matches any, so a row for one country has to
// stand before its language's general row or it is never reached.
struct LocaleCode {
    const char* language;
    const char* country; // "" for any country
    const char* code;
};

// POSIX language and territory to the program's three-letter codes; the first row of a language
// with an empty territory is its default.
const LocaleCode kLocaleCodes[] = {
    {"en", "US", "enu"}, {"en", "GB", "eng"}, {"en", "AU", "ena"}, {"en", "CA", "enc"}, {"en", "NZ", "enz"},
    {"en", "IE", "eni"}, {"en", "ZA", "ens"}, {"en", "", "enu"},   {"de", "CH", "des"}, {"de", "AT", "dea"},
    {"de", "LU", "del"}, {"de", "LI", "dec"}, {"de", "", "deu"},   {"fr", "BE", "frb"}, {"fr", "CA", "frc"},
    {"fr", "CH", "frs"}, {"fr", "LU", "frl"}, {"fr", "", "fra"},   {"es", "MX", "esm"}, {"es", "", "esp"},
    {"it", "CH", "its"}, {"it", "", "ita"},   {"pt", "BR", "ptb"}, {"pt", "", "ptg"},   {"nl", "BE", "nlb"},
    {"nl", "", "nld"},   {"ja", "", "jpn"},   {"ko", "", "kor"},   {"zh", "TW", "cht"}, {"zh", "HK", "zhh"},
    {"zh", "MO", "zhm"}, {"zh", "SG", "zhi"}, {"zh", "", "chs"},   {"ru", "", "rus"},   {"pl", "", "plk"},
    {"cs", "", "csy"},   {"hu", "", "hun"},   {"tr", "", "trk"},   {"el", "", "ell"},   {"sv", "", "sve"},
    {"da", "", "dan"},   {"nb", "", "nor"},   {"no", "", "nor"},   {"nn", "", "non"},   {"fi", "", "fin"},
    {"ar", "", "ara"},   {"he", "", "heb"},   {"th", "", "tha"},   {"sk", "", "sky"},   {"sl", "", "slv"},
    {"hr", "", "hrv"},   {"uk", "", "ukr"},   {"bg", "", "bgr"},   {"ro", "", "rom"},   {"lt", "", "lth"},
    {"lv", "", "lvi"},   {"et", "", "eti"},   {"is", "", "isl"},   {"ca", "", "cat"},   {"eu", "", "euq"},
    {"id", "", "ind"},   {"vi", "", "vit"},
};

const char* const kPreLoadSections[] = {"intro",   "gt_0000", "gt_1010",  "gt_2000", "gt_2310", "gt_2400",
                                        "gt_5000", "gt_5400", "skilname", "chat",    "options"};

} // namespace

// Does nothing when already started. The user code is settled from an earlier setting or the
// system locale, then again from the configured code if there is one; each time
// setLanguageDefaults replaces a code the table lacks.
void LanguageManager::startup() {
    State& s = S();
    if (s.started) {
        return;
    }
    LanguageCode fallback;
    std::memcpy(fallback.code, DEFAULT_CODE, 4);
    fallback.number = DEFAULT_NUMBER;
    fallback.name = "English";
    fallback.country = "United States";
    // The built-in entry goes in before the file is read. Later entries are inserted in front of
    // it, so it stays last, and the default language is known even when langcode.iff cannot be
    // loaded.
    s.codes.clear();
    s.codes.push_back(fallback);
    loadLanguageCodes();
    setLanguageDefaults();
    const std::string configured = ConfiguredLanguageCode();
    if (!configured.empty()) {
        setUserLanguageCodeString(configured.c_str());
        setLanguageDefaults();
    }
    KVReport::print("LanguageManager::findSupportedLanguages.\n");
    preLoad();
    KVReport::print("LanguageManager::startup: user language set to '%s'.\n", s.userCode);
    s.started = true;
}

// Destroys the sections, so pointers to them are dead afterwards, which the raised version tells
// their holders. With the user code emptied, the next startup works it out again.
void LanguageManager::shutdown() {
    State& s = S();
    s.sections.clear();
    s.codes.clear();
    s.userCode[0] = 0;
    s.started = false;
    ++SectionsVersion();
}

bool LanguageManager::isStarted() {
    return S().started;
}

// Reads the nested forms DATA, LANG and WIN3 and makes one table entry from each CODE chunk of
// acceptable size. Entries inserted before a failure stay in the table.
bool LanguageManager::loadLanguageCodes() {
    State& s = S();
    std::vector<uint8_t> bytes;
    // The copy in the language directory is preferred. It is loaded quietly because a second name
    // follows, and an empty file counts as missing.
    if ((!LoadFile("language\\langcode.iff", bytes, true) || bytes.empty()) &&
        (!LoadFile("langcode.iff", bytes) || bytes.empty())) {
        KVReport::warning("LanguageManager::loadLanguageCodes: file 'langcode.iff'. no bytes read.\n");
        return false;
    }
    KVReport::print("LanguageManager::loadLanguageCodes: loaded %d bytes from file 'langcode.iff'.\n",
                    static_cast<int>(bytes.size()));
    static const char* const function = "LanguageManager::loadLanguageCodes:";
    Iff iff(bytes.data(), bytes.size());
    iff.setFileName("langcode.iff");
    iff.setFatalErrors(s.malformedFatal);
    if (!iff.enterForm(MakeIffTag("DATA")) || !iff.enterForm(MakeIffTag("LANG")) ||
        !iff.enterForm(MakeIffTag("WIN3"))) {
        return false;
    }
    while (!iff.atEndOfChunk()) {
        if (iff.isChunk(MakeIffTag("CODE"))) {
            if (iff.getBlockSize() > MAX_CODE_CHUNK) {
                iff.reportError(function, "Ignoring Unusually large CHUNK CODE.", false);
                iff.skipBlock();
            } else if (iff.enterChunk(MakeIffTag("CODE"))) {
                char text[MAX_CODE_CHUNK];
                LanguageCode entry;
                iff.readString(text, sizeof(text));
                const std::string code = Code3(text);
                for (size_t i = 0; i < code.size(); ++i) {
                    // At most three characters are written, so the last zero of entry.code stays
                    // as the terminator.
                    entry.code[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
                }
                // The number is kept as one byte; a "?" marks a language without one.
                const uint8_t number = static_cast<uint8_t>(iff.readInt32(false));
                entry.number = number == '?' ? 0 : number;
                iff.readString(text, sizeof(text));
                entry.name = text;
                iff.readString(text, sizeof(text));
                entry.country = text;
                // Checked after the reads and before the insert, so a record cut short never
                // enters the table.
                if (iff.hasFailed()) {
                    return false;
                }
                iff.exitChunk(MakeIffTag("CODE"), false);
                s.codes.insert(s.codes.begin(), std::move(entry));
            }
        } else if (iff.isForm(0) || iff.charsLeft() >= 8) {
            // An IFF chunk header takes eight bytes, a tag and a length. With at least that much
            // left the unknown chunk can be stepped over; with less the loop ends.
            iff.reportError(function, "Ignoring Unexpected FORM or CHUNK.", false);
            iff.skipBlock();
        } else {
            iff.reportError(function, "Very Strange Error. Maybe Premature EOF?", false);
            break;
        }
        if (iff.hasFailed()) {
            return false;
        }
    }
    iff.exitForm(MakeIffTag("WIN3"));
    iff.exitForm(MakeIffTag("LANG"));
    iff.exitForm(MakeIffTag("DATA"));
    KVReport::print("LanguageManager::loadLanguageCodes: loaded language codes.\n");
    return true;
}

// The code is copied before userCode is cleared, so it may point to userCode itself. Null leaves
// the user code empty. The table is not consulted; setLanguageDefaults does that.
void LanguageManager::setUserLanguageCodeString(const char* code) {
    const std::string c = Code3(code);
    std::memset(S().userCode, 0, sizeof(S().userCode));
    std::memcpy(S().userCode, c.data(), c.size());
    // findSection falls back to the user code, so a new one can change its answer though no
    // section was loaded or dropped.
    ++SectionsVersion();
    KVReport::print("LanguageManager::setUserLanguageCodeString: userLanguageCodeString='%s'.\n",
                    S().userCode);
}

// Keeps a user code that is already set and asks the system only when it is empty. A code with no
// table entry is replaced by the default, so the table has to be filled first.
void LanguageManager::setLanguageDefaults() {
    State& s = S();
    KVReport::print("LanguageManager::setLanguageDefaults: start...\n");
    if (s.userCode[0] == 0) {
        std::string system = SystemLanguageCode();
        setUserLanguageCodeString(system.empty() ? DEFAULT_CODE : system.c_str());
    }
    if (!FindCode(s.userCode)) {
        KVReport::warning(
            "LanguageManager::setLanguageDefaults: Your O.S. is currently running in a language not "
            "supported by the Translation Server. Text may not be translated for you.\n");
        setUserLanguageCodeString(DEFAULT_CODE);
        FindCode(s.userCode);
    }
    KVReport::print("LanguageManager::setLanguageDefaults: stop...\n");
}

const LanguageCode* LanguageManager::getUserLanguageCode() {
    return FindCode(S().userCode);
}

const char* LanguageManager::getUserLanguageCodeString() {
    return S().userCode;
}

// The text belongs to the table entry, so the pointer is valid only until the codes change.
const char* LanguageManager::getLanguageName() {
    const LanguageCode* entry = FindCode(S().userCode);
    if (!entry) {
        entry = FindCode(DEFAULT_CODE);
    }
    if (!entry) {
        KVReport::fatal(
            "LanguageManager::getLanguageName: cannot get language name. would be returning NULL.\n");
        return "";
    }
    return entry->name.c_str();
}

int LanguageManager::getLanguageNumber(const char* code) {
    if (!code) {
        const LanguageCode* user = FindCode(S().userCode);
        return user ? user->number : 0;
    }
    const LanguageCode* entry = FindCode(code);
    return entry ? entry->number : DEFAULT_NUMBER;
}

const char* LanguageManager::getDefaultFileExtension() {
    if (!FindCode(DEFAULT_CODE)) {
        KVReport::fatal("LanguageManager::getDefaultFileExtension: shouldn't really be here. perhaps "
                        "'defaultLanguageCode' was not set?\n");
    }
    return DEFAULT_CODE;
}

const std::vector<LanguageCode>& LanguageManager::getLanguageCodes() {
    return S().codes;
}

void LanguageManager::preLoad() {
    KVReport::print("LanguageManager::preLoad.\n");
    for (const char* name : kPreLoadSections) {
        loadSection(name, getUserLanguageCode(), name, false, false, false);
    }
    KVReport::print("LanguageManager::preLoad: user language set to '%s'.\n", S().userCode);
}

LanguageSection* LanguageManager::loadSection(const char* file, const LanguageCode* code, const char* name,
                                              bool force, bool report, bool exact) {
    return loadSection(file, code ? code->code : S().userCode, name, force, report, exact);
}

// Returns a section findSection already has, or else reads the file; the list keeps ownership.
// exact limits only the search among loaded sections: LanguageSection::load still goes on to the
// files of the user's and the default language.
LanguageSection* LanguageManager::loadSection(const char* file, const char* code, const char* name,
                                              bool force, bool report, bool exact) {
    State& s = S();
    if (!file || !name) {
        return nullptr;
    }
    if (!code) {
        code = s.userCode;
    }
    if (force) {
        KVReport::warning("LanguageManager::loadSection: forcing load of section '%s' from file '%s'\n", name,
                          file);
        LanguageSection* old = findSection(file, code, name, false);
        if (old) {
            // Pointers to the old section dangle from here, so the version has to move even if the
            // load that follows fails.
            s.sections.remove_if([old](const std::unique_ptr<LanguageSection>& p) { return p.get() == old; });
            ++SectionsVersion();
        }
    }
    if (LanguageSection* hit = findSection(file, code, name, exact)) {
        return hit;
    }
    auto section = std::make_unique<LanguageSection>();
    if (!section->load(file, code, name)) {
        if (report) {
            char text[1024];
            std::snprintf(text, sizeof(text), "no section <%s> found for language <%s> in file <%s>.\n", name,
                          s.userCode, file);
            KVReport::fatal("LanguageManager::loadSection: %s\n", text);
        }
        return nullptr;
    }
    s.sections.push_front(std::move(section));
    ++SectionsVersion();
    return s.sections.front().get();
}

// Searches only what is loaded. A section is matched by the file name it was requested under and
// by the language code and section name from its INFO chunk. For code "deu" and user code "fra"
// the order is deu, fra, enu; exact stops after deu.
LanguageSection* LanguageManager::findSection(const char* file, const char* code, const char* name,
                                              bool exact) {
    State& s = S();
    if (!file || !name) {
        return nullptr;
    }
    auto search = [&](const std::string& c) -> LanguageSection* {
        for (const auto& section : s.sections) {
            if (SameNoCase(section->getFileName().c_str(), file) &&
                SameNoCase(section->getLanguageCode().c_str(), c.c_str()) &&
                SameNoCase(section->getSectionName().c_str(), name)) {
                return section.get();
            }
        }
        return nullptr;
    };
    if (LanguageSection* hit = search(Code3(code ? code : s.userCode))) {
        return hit;
    }
    if (exact) {
        return nullptr;
    }
    if (LanguageSection* hit = search(Code3(s.userCode))) {
        return hit;
    }
    return search(DEFAULT_CODE);
}

uint64_t LanguageManager::getSectionsVersion() {
    return SectionsVersion();
}

size_t LanguageManager::getLoadedSectionCount() {
    return S().sections.size();
}

void LanguageManager::getClilocString(CUnicodeString& out, int32_t n) {
    char file[32];
    int64_t index;
    if (n < 1000000) {
        std::snprintf(file, sizeof(file), "cliloc-1");
        // Done in 64 bits because a number near the lowest 32-bit value would overflow.
        index = static_cast<int64_t>(n) - 500000;
    } else {
        std::snprintf(file, sizeof(file), "cliloc%02d", (n - 1000000) / 1000);
        index = (n - 1000000) % 1000;
    }
    if (index < 0) {
        ReplaceWith(out, "Error (TID): Line number less than zero : ", n);
        return;
    }
    const int i = static_cast<int>(index);
    const CUnicodeString* found = nullptr;
    if (LanguageSection* section = loadSection(file, S().userCode, file, false, false, false)) {
        found = section->getStr(i, true);
    }
    // Reached when the user's section is missing or lacks this string. Without exact, findSection
    // could hand back the user's section again instead of letting the default one load.
    if (!found && !SameNoCase(S().userCode, DEFAULT_CODE)) {
        if (LanguageSection* section = loadSection(file, DEFAULT_CODE, file, false, false, true)) {
            found = section->getStr(i, true);
        }
    }
    if (!found) {
        ReplaceWith(out, "Error (TID): Null string : ", n);
    } else if (found->GetLength() >= MAX_CLILOC_LENGTH) {
        ReplaceWith(out, "Error (TID): String too Long : ", n);
    } else {
        out.Assign(*found);
    }
}

// A slot such as ~1_NAME~ takes the first argument, and ~#1042001~ takes the text of another
// message. Without arguments the message is left as it is. A bad slot replaces the whole text with
// an error naming the slot and the message number.
void LanguageManager::getClilocStringWithArgs(CUnicodeString& text, const char16_t* arguments, int32_t n) {
    if (!arguments || !arguments[0] || !text.GetBuffer()) {
        return;
    }
    struct Argument {
        const char16_t* start;
        int length;
    };
    Argument args[MAX_ARGUMENTS];
    int argc = 0;
    const char16_t* start = arguments;
    // Splits at each TAB and at the end, so two TABs in a row give an empty argument between them.
    // The pieces point into the caller's string. Those past MAX_ARGUMENTS are dropped, and a slot
    // asking for one fails the range check.
    for (const char16_t* p = arguments;; ++p) {
        if (*p == u'\t' || *p == 0) {
            if (argc < MAX_ARGUMENTS) {
                args[argc++] = Argument{start, static_cast<int>(p - start)};
            }
            if (*p == 0) {
                break;
            }
            start = p + 1;
        }
    }

    // This points into text itself, so text must stay untouched until the result is complete or
    // the function gives up.
    const char16_t* message = text.GetBuffer();
    const int length = text.GetLength();
    WorkBuffer work;
    auto fail = [&](const char* error, int32_t slot) {
        char numbers[32];
        std::snprintf(numbers, sizeof(numbers), "%d : %d", slot, n);
        CUnicodeString result(error);
        CUnicodeString tail(numbers);
        result.Append(tail);
        text.Assign(result);
    };
    for (int i = 0; i < length;) {
        const char16_t c = message[i];
        if (c != u'~') {
            work.Put(c);
            ++i;
            continue;
        }
        // A tilde after a backslash is plain text. The backslash was copied one round earlier and
        // stays in the result.
        if (i > 0 && message[i - 1] == u'\\') {
            work.Put(u'~');
            ++i;
            continue;
        }
        if (message[i + 1] == u'#') {
            const int32_t number = WideAtoi(message + i + 2);
            if (number < 500000 || number > 1999999) {
                fail("Error (TID): Token Out of Range : ", number);
                return;
            }
            CUnicodeString inner;
            // The nested text is copied as it is: slots inside it are not filled, so messages
            // cannot recurse. If the look-up fails, its error text goes in instead.
            getClilocString(inner, number);
            work.Put(inner.GetBuffer(), inner.GetLength());
        } else {
            // Stays 0 when no digit follows the tilde, and is then refused below.
            int32_t slot = 0;
            for (int j = i + 1; j < length && IsWideDigit(message[j]); ++j) {
                // Growth stops once slot passes 100000000, so the sum stays within 32 bits: the
                // largest step gives 1000000009. A slot that large is out of range anyway.
                slot = slot > 100000000 ? slot : slot * 10 + (message[j] - u'0');
            }
            if (slot < 1 || slot > argc) {
                fail("Error (TID): Token Out of Range : ", slot);
                return;
            }
            const Argument& a = args[slot - 1];
            if (a.length == 0) {
                fail("Error (TID): Null Token : ", slot);
                return;
            }
            work.Put(a.start, a.length);
        }
        // The rest of the slot, up to and including its closing "~", is skipped.
        int j = i + 1;
        // Without a closing tilde j stops at length, and the rest of the message is left out.
        while (j < length && message[j] != u'~') {
            ++j;
        }
        i = j + 1;
    }
    CUnicodeString result(work.Text());
    text.Assign(result);
}

// The part before "_" or "-" is the language, the part after it the country; an encoding or
// modifier is ignored. "de_CH.UTF-8" gives des, "de_DE" has no row of its own and gets deu from
// the general row, and "C" gives an empty string.
std::string LanguageManager::LanguageCodeFromLocale(const char* locale) {
    if (!locale || !*locale) {
        return {};
    }
    std::string language;
    std::string country;
    const char* p = locale;
    for (; *p && *p != '_' && *p != '.' && *p != '@' && *p != '-'; ++p) {
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (*p == '_' || *p == '-') {
        for (++p; *p && *p != '.' && *p != '@'; ++p) {
            country += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        }
    }
    for (const LocaleCode& row : kLocaleCodes) {
        if (language == row.language && (row.country[0] == 0 || country == row.country)) {
            return row.code;
        }
    }
    return {};
}

// The first variable that is set and not empty decides. If its value is unknown the result is
// empty, with no look at the later ones: LC_ALL=C hides a LANG of de_DE.
std::string LanguageManager::SystemLanguageCode() {
    if (S().systemOverride) {
        return *S().systemOverride;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return LanguageCodeFromLocale(value);
        }
    }
    return {};
}

// A replacement loader takes over completely: quiet and the file manager play no part then. bytes
// is emptied first, so it holds nothing from an earlier load.
bool LanguageManager::LoadFile(const std::string& name, std::vector<uint8_t>& bytes, bool quiet) {
    bytes.clear();
    if (S().loader) {
        return S().loader(name, bytes);
    }
    if (quiet && !FileManager::findFile(name.c_str())) {
        KVReport::print("LanguageManager::LoadFile: no file '%s'; trying the next name.\n", name.c_str());
        return false;
    }
    return FileManager::load(name.c_str(), bytes) > 0;
}

// An empty function brings back loading through FileManager.
void LanguageManager::SetFileLoader(FileLoader loader) {
    S().loader = std::move(loader);
}

void LanguageManager::SetMalformedFilesFatal(bool fatal) {
    S().malformedFatal = fatal;
}

bool LanguageManager::MalformedFilesFatal() {
    return S().malformedFatal;
}

void LanguageManager::SetSystemLanguageForTests(std::optional<std::string> code) {
    S().systemOverride = std::move(code);
}

void LanguageManager::SetConfiguredLanguageForTests(std::optional<std::string> code) {
    S().configuredOverride = std::move(code);
}

void LanguageManager::ResetForTests() {
    S() = State{};
    ++SectionsVersion();
}
