/*
 * Exercises the language subsystem from choosing the user's language through loading section files
 * to looking up numbered messages and expanding their argument slots. Tests built on the fixture
 * replace the file loader, so bytes come from memory or from a fixture folder, and they judge
 * results by returned text and by counting report lines. Some tests skip the manager and hand raw
 * bytes straight to a section's parser. The two tests at the end run the real file manager instead
 * and therefore do their own setup and cleanup. The managers hold static state, so it is reset
 * around each test, and the language sources must be set before startup, which picks the language.
 */
#include "app/LanguageManager.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/LanguageSection.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "tests/app/IffTestBuilder.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace ifftest;

// Gives an empty string when the buffer is null, because building a std::u16string from a null
// pointer is undefined.
std::u16string Str(const CUnicodeString& s) {
    return s.GetBuffer() ? std::u16string(s.GetBuffer()) : std::u16string();
}

// Makes 16-bit text comparable with plain literals and printable in failure output. Units of 128
// and above become '?', so a test that cares about such characters has to compare the wide string
// instead.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    return out;
}

class LanguageTest : public ::testing::Test {
protected:
    // Runs again by hand in the middle of a test that needs a fresh manager for each row, so it
    // must not depend on being called once.
    void SetUp() override {
        KVReport::ResetForTests();
        LanguageManager::ResetForTests();
        // Files come from the forged install folder unless a test puts its own in `files`.
        LanguageManager::SetFileLoader([this](const std::string& name, std::vector<uint8_t>& bytes) {
            // Counts requests, whether or not they find a file, so an unchanged value proves that
            // a look-up was answered from memory.
            ++loads;
            // The key is the name exactly as requested, with backslashes. A test that overrides a
            // file in a folder must spell it that way, as in "language\\langcode.iff".
            auto it = files.find(name);
            if (it != files.end()) {
                bytes = it->second;
                return true;
            }
            // Requests use '\\' between folders, which std::filesystem does not treat as a
            // separator on POSIX systems, so it is turned into '/' before the path is joined.
            std::string path = name;
            for (char& c : path) {
                if (c == '\\') {
                    c = '/';
                }
            }
            const std::filesystem::path full = testsupport::FixtureDir() / path;
            if (!std::filesystem::exists(full)) {
                return false;
            }
            bytes = testsupport::ReadFileBytes(full);
            return true;
        });
        // Pins both language sources to empty, so the locale and settings of the machine running
        // the tests cannot change the result.
        LanguageManager::SetSystemLanguageForTests(std::string());
        LanguageManager::SetConfiguredLanguageForTests(std::string());
    }
    // The loader installed by SetUp captures this fixture, so the manager must not call it once
    // the fixture is gone.
    void TearDown() override {
        LanguageManager::ResetForTests();
        KVReport::ResetForTests();
    }
    // The system code has to be set first: startup reads it while choosing the user language.
    void Start(const std::string& systemCode) {
        LanguageManager::SetSystemLanguageForTests(systemCode);
        LanguageManager::startup();
    }
    int Count(const std::string& part) const { return reports.Count(part); }
    std::string Cliloc(int32_t n) {
        CUnicodeString out;
        LanguageManager::getClilocString(out, n);
        return Narrow(Str(out));
    }
    // Expands in place: text goes in as the message with its slots and comes out as the result.
    // The number n is not looked up here; it shows up as the last part of the error texts.
    std::string WithArgs(const char16_t* message, const char16_t* args, int32_t n = 500001) {
        CUnicodeString text(message);
        LanguageManager::getClilocStringWithArgs(text, args, n);
        return Narrow(Str(text));
    }

    testsupport::ReportLog reports;
    std::map<std::string, Bytes> files;
    // Compared before and after a call to tell a cached section from one read again.
    int loads = 0;
};

TEST_F(LanguageTest, StartupReadsTheLanguageCodesAndTheSystemLanguage) {
    Start("deu");
    ASSERT_TRUE(LanguageManager::isStarted());
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "deu");
    ASSERT_NE(LanguageManager::getUserLanguageCode(), nullptr);
    EXPECT_EQ(LanguageManager::getUserLanguageCode()->number, 102);
    EXPECT_STREQ(LanguageManager::getLanguageName(), "German");
    const auto& codes = LanguageManager::getLanguageCodes();
    ASSERT_EQ(codes.size(), 4u); // the file's three, newest first, then the built-in default
    EXPECT_STREQ(codes[0].code, "fra");
    EXPECT_EQ(codes[0].country, "France");
    EXPECT_STREQ(codes[3].code, "enu");
    EXPECT_EQ(codes[3].country, "United States");
    // An unknown code gets 101. Case does not matter, so "FRA" finds fra's 103, and a null code
    // gives the number of the user's language, here deu's 102.
    EXPECT_EQ(LanguageManager::getLanguageNumber("xyz"), 101);
    EXPECT_EQ(LanguageManager::getLanguageNumber("FRA"), 103);
    EXPECT_EQ(LanguageManager::getLanguageNumber(nullptr), 102);
    EXPECT_STREQ(LanguageManager::getDefaultFileExtension(), "enu");
    EXPECT_EQ(Count("LanguageManager::loadLanguageCodes: loaded language codes."), 1);
    EXPECT_EQ(Count("LanguageManager::startup: user language set to 'deu'."), 1);
    // The sections of the start-up list are loaded (German where it exists, else English).
    EXPECT_EQ(LanguageManager::getLoadedSectionCount(), 11u);
    // The last argument asks for an exact language match. The intro exists in German and passes
    // with true; chat does not, so the search with false below hands back the English section.
    LanguageSection* intro = LanguageManager::findSection("intro", "deu", "intro", true);
    ASSERT_NE(intro, nullptr);
    LanguageSection* chat = LanguageManager::findSection("chat", "deu", "chat", false);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getLanguageCode(), "enu");
}

TEST_F(LanguageTest, UserLanguageChoice) {
    struct Case {
        const char* system;
        const char* configured;
        const char* expected;
        int warnings;
    };
    // The setting is tried before the system language, and a code missing from the list leads to
    // the default with one warning. In the last row the bad setting "xyz" gives enu, not the valid
    // system language deu. "FRANCE" is cut to "FRA" and keeps its upper case.
    const Case cases[] = {
        {"", "", "enu", 0},          // no system language: the default
        {"jpn", "", "enu", 1},       // not in langcode.iff
        {"fra", "", "fra", 0},       //
        {"deu", "fra", "fra", 0},    // the setting wins
        {"deu", "FRANCE", "FRA", 0}, // its first three characters
        {"deu", "xyz", "enu", 1},    //
    };
    for (const Case& c : cases) {
        LanguageManager::ResetForTests();
        // Reinstalls the loader and empties both language sources. Without it the setting of one
        // row would leak into the next, since an empty configured value is not set below.
        SetUp();
        // Drops the reports of the previous row so that the warning count covers this row alone.
        reports.Clear();
        if (*c.configured) {
            LanguageManager::SetConfiguredLanguageForTests(std::string(c.configured));
        }
        Start(c.system);
        EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), c.expected)
            << c.system << "/" << c.configured;
        EXPECT_EQ(Count("not supported by the Translation Server"), c.warnings)
            << c.system << "/" << c.configured;
    }
}

TEST_F(LanguageTest, MissingLanguageCodeFileLeavesTheDefault) {
    // Replaces the fixture's loader with one that finds nothing, so the built-in default is the
    // one entry in the code list and "deu" cannot be matched.
    LanguageManager::SetFileLoader([](const std::string&, std::vector<uint8_t>&) { return false; });
    Start("deu");
    EXPECT_EQ(Count("LanguageManager::loadLanguageCodes: file 'langcode.iff'. no bytes read."), 1);
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
    EXPECT_EQ(LanguageManager::getLanguageCodes().size(), 1u);
    EXPECT_STREQ(LanguageManager::getLanguageName(), "English");
    // The number lies in the valid range, so the failure is reported as a missing string rather
    // than as a bad number.
    EXPECT_EQ(Cliloc(500000), "Error (TID): Null string : 500000");
}

TEST_F(LanguageTest, ClilocNumbers) {
    Start("enu");
    struct Case {
        int32_t n;
        const char* expected;
    };
    // Numbers start at 500000, and anything lower is refused, INT32_MIN included. From 1000000 on,
    // each block of 1000 has its own section: 1234567 - 1000000 = 234567, which gives section
    // cliloc234 and position 567. That section is present but has no text for 1234500, which gives
    // the same error as a section that does not exist, as for INT32_MAX.
    const Case cases[] = {
        {499999, "Error (TID): Line number less than zero : 499999"},
        {-5, "Error (TID): Line number less than zero : -5"},
        {INT32_MIN, "Error (TID): Line number less than zero : -2147483648"},
        {500000, "You cannot pick that up."},
        {500007, "Target cannot be seen."},
        {500008, "Error (TID): Null string : 500008"},
        {999999, "Error (TID): Null string : 999999"},
        {1000000, "Welcome to Korvane."},
        {1000003, "The ~1~ crumbles to dust."},
        {1234567, "The five hundred sixty-seventh message."},
        {1234568, "The five hundred sixty-seventh message."},
        {1234000, "The first message of the block."},
        {1234500, "Error (TID): Null string : 1234500"},
        {1999999, "Error (TID): Null string : 1999999"},
        {INT32_MAX, "Error (TID): Null string : 2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cliloc(c.n), c.expected) << c.n;
    }
    // Each missing file is looked for again, but a found one is loaded once.
    EXPECT_NE(LanguageManager::findSection("cliloc234", "enu", "cliloc234", true), nullptr);
}

TEST_F(LanguageTest, ClilocFallsBackToEnglish) {
    Start("deu");
    // The fallback works per string as well as per file: 500004 comes from English although the
    // German file is loaded, and 1234567 does because there is no German file for its block. A
    // number missing in both languages, such as 500100, gives the error text.
    EXPECT_EQ(Cliloc(500000), "Das kannst du nicht aufheben.");
    EXPECT_EQ(Cliloc(500004), "Too far away."); // not in the German file
    EXPECT_EQ(Cliloc(1000001), "Dein Rucksack ist voll.");
    EXPECT_EQ(Cliloc(1000002), "~1_ITEM~ has been added to your bank box.");
    EXPECT_EQ(Cliloc(1234567), "The five hundred sixty-seventh message."); // no German file
    EXPECT_EQ(Cliloc(500100), "Error (TID): Null string : 500100");
}

TEST_F(LanguageTest, StringTooLong) {
    // One character over the limit. The 1023-character string beside it must pass whole, which
    // fixes the boundary between the two.
    std::u16string longText(1024, u'x');
    // The loader is asked for the plain name before the one in the language folder, so this key
    // takes the place of the installed file.
    files["cliloc-1.enu"] =
        SectionFile({Chunk("INFO", Info("enu", 2, "cliloc-1", 2)),
                     Chunk("TEXT", Cat({Text16(std::u16string(1023, u'y')), Text16(longText)}))});
    Start("enu");
    EXPECT_EQ(Cliloc(500000).size(), 1023u);
    EXPECT_EQ(Cliloc(500001), "Error (TID): String too Long : 500001");
}

TEST_F(LanguageTest, ArgumentSlots) {
    Start("enu");
    struct Case {
        const char16_t* message;
        const char16_t* args;
        const char* expected;
    };
    // A slot is a one-based number between tildes, with an optional label after '_'. A label
    // without digits, as in ~x~, counts as 0 and is out of range. Arguments are split at tabs, and
    // an empty one keeps its place, so "a\t" has a second argument that is reported as null. An
    // argument error replaces the entire message. A backslash before a tilde keeps it from opening
    // a slot, and both characters stay in the text.
    const Case cases[] = {
        {u"~1_NAME~ gives ~2_AMOUNT~ gold.", u"Bob\t100", "Bob gives 100 gold."},
        {u"~2~ and ~1~", u"a\tb", "b and a"},
        {u"~1~~1~", u"x", "xx"},
        {u"Slot ~3~ here", u"a\tb", "Error (TID): Token Out of Range : 3 : 500001"},
        {u"Slot ~0~ here", u"a", "Error (TID): Token Out of Range : 0 : 500001"},
        {u"Slot ~x~ here", u"a", "Error (TID): Token Out of Range : 0 : 500001"},
        {u"Got ~2~", u"a\t", "Error (TID): Null Token : 2 : 500001"},
        {u"Got ~1~", u"\tb", "Error (TID): Null Token : 1 : 500001"},
        {u"Said: ~#500000~", u"unused", "Said: You cannot pick that up."},
        {u"Said: ~#1000000_WELCOME~!", u"unused", "Said: Welcome to Korvane.!"},
        {u"Said: ~#499999~", u"unused", "Error (TID): Token Out of Range : 499999 : 500001"},
        {u"Said: ~#2000000~", u"unused", "Error (TID): Token Out of Range : 2000000 : 500001"},
        {u"Said: ~#500100~", u"unused", "Said: Error (TID): Null string : 500100"},
        {u"Keep \\~ tilde ~1~", u"a", "Keep \\~ tilde a"},
        {u"Unclosed ~1", u"a", "Unclosed a"},
        {u"No slots", u"a\tb", "No slots"},
    };
    // ~#n~ inserts another message by number. 499999 and 2000000 lie just outside the accepted
    // range and replace the message with an error, while 500100 is in range but has no text, so
    // its own error is inserted. These rows pass "unused" because an empty argument string skips
    // expansion altogether, as the checks after the loop show.
    for (const Case& c : cases) {
        EXPECT_EQ(WithArgs(c.message, c.args), c.expected) << Narrow(c.message);
    }
    // No arguments leave the message alone, slots and all.
    EXPECT_EQ(WithArgs(u"~1~ gives", nullptr), "~1~ gives");
    EXPECT_EQ(WithArgs(u"~1~ gives", u""), "~1~ gives");
}

TEST_F(LanguageTest, ArgumentCountAndWorkBufferAreBounded) {
    Start("enu");
    std::u16string args;
    // Builds 70 arguments of the form 'a' plus the last digit of the position, so the 64th is "a4"
    // because 64 % 10 = 4.
    for (int i = 1; i <= 70; ++i) {
        if (i > 1) {
            args += u'\t';
        }
        args += u"a" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    }
    EXPECT_EQ(WithArgs(u"[~64~]", args.c_str()), "[a4]");
    // The string does hold a 65th argument, but the table stops at 64, so the slot is out of range
    // rather than filled.
    EXPECT_EQ(WithArgs(u"[~65~]", args.c_str()), "Error (TID): Token Out of Range : 65 : 500001");
    // 99999999999 does not fit in 32 bits. Just the start of the error is compared, which leaves
    // open which number is printed after the conversion.
    EXPECT_EQ(WithArgs(u"[~99999999999~]", args.c_str()).rfind("Error (TID): Token Out of Range : ", 0), 0u);

    // An expansion longer than the work buffer is cut to 511 characters.
    const std::u16string big(2000, u'z');
    const std::string expanded = WithArgs(u"<~1~>", big.c_str());
    EXPECT_EQ(expanded.size(), 511u);
    EXPECT_EQ(expanded.substr(0, 3), "<zz");
    // The limit also holds for plain text without slots, and for many small insertions: 300 slots
    // of three characters would give 900.
    const std::u16string longMessage(700, u'm');
    EXPECT_EQ(WithArgs(longMessage.c_str(), u"a").size(), 511u);
    std::u16string many;
    for (int i = 0; i < 300; ++i) {
        many += u"~1~";
    }
    EXPECT_EQ(WithArgs(many.c_str(), u"abc").size(), 511u);
}

TEST_F(LanguageTest, SectionFallbackAndReload) {
    Start("deu");
    // Forgets what startup reported, so the counts below belong to this test's own calls.
    reports.Clear();
    // No German tooltips: a non-exact look-up in German gives the English section.
    LanguageSection* tips = LanguageManager::loadSection("tooltips", LanguageManager::getUserLanguageCode(),
                                                         "tooltips", false, false, false);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getLanguageCode(), "enu");
    EXPECT_EQ(Narrow(Str(*tips->getStr(4, false))), "Close this window");
    // The English section was not filed under German: an exact search for deu still fails, while
    // the non-exact one returns the same object as before.
    EXPECT_EQ(LanguageManager::findSection("tooltips", "deu", "tooltips", true), nullptr);
    EXPECT_EQ(LanguageManager::findSection("tooltips", "deu", "tooltips", false), tips);
    const size_t count = LanguageManager::getLoadedSectionCount();
    const int loadsBefore = loads;
    const uint64_t version = LanguageManager::getSectionsVersion();
    // With no forced load, a section that is already held comes back as the same pointer, without
    // a call to the loader. The German request is satisfied by the English section here too.
    EXPECT_EQ(LanguageManager::loadSection("tooltips", "deu", "tooltips", false, false, false), tips);
    EXPECT_EQ(loads, loadsBefore);
    EXPECT_EQ(LanguageManager::getSectionsVersion(), version); // a look-up that finds changes nothing
    // A forced load replaces it.
    LanguageSection* again = LanguageManager::loadSection("tooltips", "deu", "tooltips", true, false, false);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(LanguageManager::getSectionsVersion(), version);
    EXPECT_EQ(LanguageManager::getLoadedSectionCount(), count);
    EXPECT_EQ(Count("LanguageManager::loadSection: forcing load of section 'tooltips' from file 'tooltips'"),
              1);
    // A section nobody has.
    EXPECT_EQ(LanguageManager::loadSection("nothing", "deu", "nothing", false, false, false), nullptr);
    EXPECT_EQ(Count("LanguageSection::load: cannot load from file 'nothing'."), 1);
    // Another user language and a reset change the version too.
    for (const auto change : {+[] { LanguageManager::setUserLanguageCodeString("enu"); },
                              +[] { LanguageManager::ResetForTests(); }}) {
        const uint64_t before = LanguageManager::getSectionsVersion();
        change();
        // The version must differ even after a reset; if it went back to an earlier value, a
        // holder of cached text could not notice the change.
        EXPECT_NE(LanguageManager::getSectionsVersion(), before);
    }
}

TEST_F(LanguageTest, StringLookups) {
    Start("enu");
    LanguageSection* intro = LanguageManager::findSection("intro", "enu", "intro", true);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getCount(), 3);
    EXPECT_EQ(intro->getCharSize(), 2);
    // Starts at a value that is no valid result, so the check for 0 proves that the call wrote to
    // it.
    int index = 7;
    ASSERT_NE(intro->getStrForFrame(0, index), nullptr);
    EXPECT_EQ(index, 0);
    CUnicodeString* s = intro->getStrForFrame(75, index);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Narrow(Str(*s)), "Then the shard broke, and the world with it.");
    // A frame past the last timed string gives null and also sets the index to -1, so a caller
    // cannot go on with the index from the call before.
    EXPECT_EQ(intro->getStrForFrame(150, index), nullptr);
    EXPECT_EQ(index, -1);

    reports.Clear();
    // The three strings have numbers 0 to 2, so 3 is the first one out of range. With true as the
    // second argument the miss leaves no report.
    EXPECT_EQ(intro->getStr(3, true), nullptr);
    EXPECT_TRUE(reports.Empty());
    // The same miss with false yields three reports. The last two texts differ by the space after
    // "getStr:", so neither count can be met by the other's line.
    EXPECT_EQ(intro->getStr(3, false), nullptr);
    EXPECT_EQ(Count("FILE:LanguageSection, Function:LanguageSection::getStr: given string number (3) out of "
                    "range (0-2)"),
              1);
    EXPECT_EQ(Count("FILE:LanguageSection, Function:LanguageSection::getStr: string number (3) is NULL !"),
              1);
    EXPECT_EQ(Count("LanguageSection::getStr:string number (3) is NULL !"), 1);
    EXPECT_EQ(intro->getStr(-1, true), nullptr);

    LanguageSection* tips = LanguageManager::loadSection("tooltips", "enu", "tooltips", false, false, true);
    ASSERT_NE(tips, nullptr);
    reports.Clear();
    // This section carries no timing table, so even frame 0 has no string. The index is reset to
    // -1, as for a frame that is too late.
    EXPECT_EQ(tips->getStrForFrame(0, index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(
        Count("FILE:LanguageSection, Function:LanguageSection::getStrForFrame: no frame timing information"),
        1);

    LanguageSection* keyed =
        LanguageManager::loadSection("cliloc234", "enu", "cliloc234", false, false, true);
    ASSERT_NE(keyed, nullptr);
    EXPECT_TRUE(keyed->hasKeys());
    reports.Clear();
    EXPECT_EQ(keyed->getStr(1, false), nullptr); // numbers are keys, not indexes
    EXPECT_EQ(Count("LanguageSection::getStr:string number (1) is NULL !"), 1);
}

TEST_F(LanguageTest, SectionTablesAndEightBitText) {
    LanguageSection section;
    // Declares one-byte characters and two strings, so the tables below need two entries each,
    // with three values per colour and two per position. The text takes 5 + 2 = 7 bytes with its
    // terminators, which is the odd size that calls for padding.
    const Bytes file = SectionFile({
        Chunk("INFO", Info("enu", 1, "demo", 2)),
        Chunk("TEXT", Cat({Text("caf\xE9"), Text("b")})), // odd size: padded
        Chunk("COLR", Cat({LE32(0x12), LE32(0x34), LE32(0x56), LE32(0x1FF), LE32(0), LE32(1)})),
        Chunk("FONT", Cat({LE32(3), LE32(1)})),
        Chunk("POSN", Cat({LE32(10), LE32(20), LE32(-1), LE32(-2)})),
        Chunk("XTRA", {1, 2, 3}),
        Form("SUB ", Chunk("ANY ", {})),
    });
    ASSERT_TRUE(section.parse(file.data(), file.size(), "demo.enu"));
    EXPECT_EQ(section.getLanguageCode(), "enu");
    EXPECT_EQ(section.getSectionName(), "demo");
    EXPECT_EQ(section.getInfoValue1(), 7);
    EXPECT_EQ(section.getInfoValue2(), 9);
    ASSERT_EQ(section.getCount(), 2);
    // One-byte text is widened value by value: byte 0xE9 becomes U+00E9.
    EXPECT_EQ(Str(*section.getStr(0, false)), u"caf\u00E9");
    EXPECT_EQ(Str(*section.getStr(1, false)), u"b");
    ASSERT_EQ(section.getColors().size(), 2u);
    EXPECT_EQ(section.getColors()[0], 0x123456u);
    // Each colour part keeps its low byte: 0x1FF becomes 0xFF, and with 0 and 1 that packs to
    // 0xFF0001. Without the mask the extra bit would spill out of the red part.
    EXPECT_EQ(section.getColors()[1], 0xFF0001u);
    EXPECT_EQ(section.getFonts(), (std::vector<int32_t>{3, 1}));
    ASSERT_EQ(section.getPositions().size(), 2u);
    EXPECT_EQ(section.getPositions()[1].y, -2);
    // The unknown chunk and the nested form are each skipped with one report, and parsing still
    // succeeds.
    EXPECT_EQ(Count("Ignoring Unexpected FORM or CHUNK."), 2);
}

// Malformed sections are refused (fatal errors off) with the reader's or the loader's message.
TEST_F(LanguageTest, MalformedSectionsAreRefused) {
    // Malformed files normally end the process, so this has to be switched off before a refusal
    // can be observed as a return value.
    LanguageManager::SetMalformedFilesFatal(false);
    // A valid header that promises two strings, so the rows using it fail because of what follows
    // it.
    const Bytes info2 = Chunk("INFO", Info("enu", 2, "bad", 2));
    // A key record is a string number, a key count and then the keys. This one really holds the
    // 1001 keys it declares, so it is refused for the count itself and not for running out of
    // data.
    Bytes keys = Cat({LE32(0), LE32(1001)});
    for (int i = 0; i < 1001; ++i) {
        keys = Cat({keys, LE32(i)});
    }
    struct Case {
        const char* name;
        Bytes file;
        const char* expected;
    };
    // Each row breaks one rule. A text chunk must hold exactly the declared number of terminated
    // strings, and even one stray byte after them is too much. A table needs one entry per string.
    // The huge table declares 0x40000000 entries of four bytes, a size that would wrap to 0 in 32
    // bits, so it must still be found too short. The last row is a bare chunk without the
    // enclosing form.
    const Case cases[] = {
        {"character size", SectionFile({Chunk("INFO", Info("enu", 3, "bad", 1))}), "Illegal character size."},
        {"no strings", SectionFile({Chunk("INFO", Info("enu", 2, "bad", 0))}), "stringCount <= 0."},
        {"negative count", SectionFile({Chunk("INFO", Info("enu", 2, "bad", -4))}), "stringCount <= 0."},
        {"extra info", SectionFile({Chunk("INFO", Cat({Info("enu", 2, "bad", 1), LE32(0)}))}),
         "Extra data in CHUNK INFO."},
        {"short info", SectionFile({Chunk("INFO", Cat({Text("enu"), LE32(2)}))}),
         "At end of CHUNK. Not enough data ?"},
        {"no info", SectionFile({Chunk("TEXT", Text16(u"a"))}), "Cannot enter CHUNK 'INFO'"},
        {"few strings", SectionFile({info2, Chunk("TEXT", Text16(u"only one"))}),
         "NOT ENOUGH DATA! Check string count."},
        {"unterminated", SectionFile({info2, Chunk("TEXT", Cat({Text16(u"one"), Bytes{'t', 0, 'w', 0}}))}),
         "NOT ENOUGH DATA! Check string count."},
        {"many strings", SectionFile({info2, Chunk("TEXT", Cat({Text16(u"a"), Text16(u"b"), Text16(u"c")}))}),
         "TOO MUCH DATA! Check string count."},
        {"odd text", SectionFile({info2, Chunk("TEXT", Cat({Text16(u"a"), Text16(u"b"), Bytes{1}}))}),
         "TOO MUCH DATA! Check string count."},
        {"huge count",
         SectionFile({Chunk("INFO", Info("enu", 2, "bad", 0x7FFFFFFF)), Chunk("TEXT", Text16(u"a"))}),
         "NOT ENOUGH DATA! Check string count."},
        {"short table", SectionFile({info2, Chunk("FONT", LE32(1))}), "At end of CHUNK. Not enough data ?"},
        {"long table", SectionFile({info2, Chunk("FONT", Cat({LE32(1), LE32(2), LE32(3)}))}),
         "extra data in CHUNK"},
        {"huge table",
         SectionFile({Chunk("INFO", Info("enu", 2, "bad", 0x40000000)), Chunk("TIME", LE32(1))}),
         "At end of CHUNK. Not enough data ?"},
        {"too many keys", SectionFile({Chunk("INFO", Info("enu", 2, "bad", 1)), Chunk("TKEY", keys)}),
         "Illegal key count in CHUNK TKEY."},
        {"negative keys",
         SectionFile({Chunk("INFO", Info("enu", 2, "bad", 1)), Chunk("TKEY", Cat({LE32(0), LE32(-1)}))}),
         "Illegal key count in CHUNK TKEY."},
        {"cut file", Bytes(info2.begin(), info2.end()), "Cannot enter FORM 'DATA'"},
    };
    for (const Case& c : cases) {
        reports.Clear();
        LanguageSection section;
        EXPECT_FALSE(section.parse(c.file.data(), c.file.size(), "bad.enu")) << c.name;
        // A refused section must also not count as loaded, whatever was read before the error.
        EXPECT_FALSE(section.isLoaded()) << c.name;
        // Exactly one matching message is expected, so parsing has to stop at the first error
        // instead of going on to report it again.
        EXPECT_EQ(Count(c.expected), 1) << c.name << ": " << (reports.Empty() ? "" : reports.LastFull());
        EXPECT_EQ(Count("File:bad.enu, Path:/"), 1) << c.name;
    }
}

TEST_F(LanguageTest, KeyRecordsNamingMissingStringsGiveNothing) {
    LanguageSection section;
    // The two records point key 100 at string 5 and key 200 at string -3, while just strings 0 and
    // 1 exist. The file is accepted, so the range has to be checked when a key is resolved, and
    // both look-ups give null.
    const Bytes file = SectionFile(
        {Chunk("INFO", Info("enu", 2, "keys", 2)), Chunk("TEXT", Cat({Text16(u"a"), Text16(u"b")})),
         Chunk("TKEY", Cat({LE32(5), LE32(1), LE32(100), LE32(-3), LE32(1), LE32(200)}))});
    ASSERT_TRUE(section.parse(file.data(), file.size(), "keys.enu"));
    EXPECT_EQ(section.getStr(100, true), nullptr);
    EXPECT_EQ(section.getStr(200, true), nullptr);
}

TEST_F(LanguageTest, LanguageCodeFileOddities) {
    // Larger than the loader accepts for one language entry, so this chunk is skipped with a
    // report and the entries after it are still read.
    const Bytes big(1100, 'x');
    files["language\\langcode.iff"] = Form(
        "DATA",
        Form("LANG",
             Form("WIN3",
                  Cat({
                      Chunk("CODE", Cat({Text("DEU"), LE32(0x3F), Text("German"), Text("Germany")})),
                      Chunk("CODE", big),
                      Chunk("XXXX", {1, 2}),
                      Form("ODD ", {}),
                      Chunk("CODE", Cat({Text("ptb"), LE32(0x1234), Text("Portuguese"), Text("Brazil")})),
                      Bytes{1, 2, 3},
                  }))));
    Start("ptb");
    // The oversized chunk, the unknown chunk and the nested form are passed over. The three loose
    // bytes at the end are too few for a chunk header, which gives the last report. None of this
    // loses the two good entries.
    EXPECT_EQ(Count("Ignoring Unusually large CHUNK CODE."), 1);
    EXPECT_EQ(Count("Ignoring Unexpected FORM or CHUNK."), 2);
    EXPECT_EQ(Count("Very Strange Error. Maybe Premature EOF?"), 1);
    const auto& codes = LanguageManager::getLanguageCodes();
    // Two entries from the file plus the built-in default. The later entry comes first, so ptb
    // precedes deu.
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_STREQ(codes[0].code, "ptb");
    // Just the low byte of the stored number is kept: 0x1234 becomes 0x34.
    EXPECT_EQ(codes[0].number, 0x34);
    EXPECT_STREQ(codes[1].code, "deu"); // lower-cased
    EXPECT_EQ(codes[1].number, 0);      // "?" means no number
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "ptb");
}

TEST_F(LanguageTest, LocaleNamesMapToLanguageCodes) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // The encoding after '.' and the modifier after '@' are ignored, as is letter case. The region
    // picks the variant, so de_AT gives dea and de_CH gives des, and a bare "en" gives enu. C,
    // POSIX and unknown languages give an empty code, which startup takes as having no system
    // language and answers with the default, without a warning.
    const Case cases[] = {
        {"en_US.UTF-8", "enu"},
        {"en_GB.UTF-8", "eng"},
        {"en", "enu"},
        {"de_DE.UTF-8", "deu"},
        {"de_AT", "dea"},
        {"de_CH.utf8", "des"},
        {"fr_FR@euro", "fra"},
        {"fr_CA.UTF-8", "frc"},
        {"es_ES", "esp"},
        {"es_MX.UTF-8", "esm"},
        {"pt_BR.UTF-8", "ptb"},
        {"pt_PT", "ptg"},
        {"ja_JP.UTF-8", "jpn"},
        {"ko_KR.EUC-KR", "kor"},
        {"zh_CN.GB18030", "chs"},
        {"zh_TW.UTF-8", "cht"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"xx_YY", ""},
        {"EN_us", "enu"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageManager::LanguageCodeFromLocale(c.locale), c.code) << c.locale;
    }
    EXPECT_EQ(LanguageManager::LanguageCodeFromLocale(nullptr), "");
}

using LanguageDeathTest = LanguageTest;

TEST_F(LanguageDeathTest, MalformedFilesAndMissingRequiredSectionsAreFatal) {
    // In this style the child process runs the test again from the top, so the file set below is
    // in place there as well. Whatever the blocks do to the managers happens in the child and does
    // not reach this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Character size 5 is not valid. Malformed files are left fatal here, so looking up a message
    // from this section must exit with code 1.
    files["cliloc-1.enu"] = SectionFile({Chunk("INFO", Info("enu", 5, "cliloc-1", 1))});
    EXPECT_EXIT(
        {
            LanguageManager::startup();
            CUnicodeString out;
            LanguageManager::getClilocString(out, 500000);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            LanguageManager::startup();
            LanguageManager::loadSection("nothing", "enu", "nothing", false, true, false);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace

namespace {

// The language files are found through the file manager in the installed folder.
TEST(LanguageFiles, AreFoundThroughTheFileManager) {
    testsupport::ScopedUserFolders folders;
    KVReport::ResetForTests();
    // Swallows message boxes, so a report cannot put up a window and hold up the test.
    platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
    FileManager::ResetForTests();
    LanguageManager::ResetForTests();
    // Must be set before the file manager starts, so that the folder holding client.exe is taken
    // as the installed one.
    ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "client.exe").string()));
    FileManager::startup();
    LanguageManager::SetSystemLanguageForTests(std::string("fra"));
    // The setting in kv.cfg wins over the system language.
    testsupport::WriteFileBytes(*FileManager::userPath("kv.cfg"),
                                {'U', 's', 'e', 'r', 'L', 'a', 'n', 'g', 'u', 'a', 'g', 'e', 'C', 'o',
                                 'd', 'e', 'S', 't', 'r', 'i', 'n', 'g', '=', 'd', 'e', 'u', '\n'});
    LanguageManager::startup();
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "deu");
    EXPECT_EQ(LanguageManager::getLanguageCodes().size(), 4u);
    CUnicodeString out;
    LanguageManager::getClilocString(out, 500001);
    EXPECT_EQ(std::u16string(out.GetBuffer()), u"~1_NAME~ gibt ~2_AMOUNT~ Gold.");
    // Works on the text left in out by the look-up above: the German message goes in with its
    // slots and is overwritten with the expansion.
    LanguageManager::getClilocStringWithArgs(out, u"Bob\t100", 500001);
    EXPECT_EQ(std::u16string(out.GetBuffer()), u"Bob gibt 100 Gold.");
    // There is no fixture here, so the test itself clears the shared state and removes its message
    // box sink before the next one runs.
    LanguageManager::ResetForTests();
    FileManager::ResetForTests();
    platform::SetMessageBoxSink(nullptr);
    KVReport::ResetForTests();
}

} // namespace

namespace {

// The search for a section's file tries its plain name before the language folder: the tries
// that find nothing are no warnings, and a file that is nowhere keeps its warnings.
TEST(LanguageFiles, OnlyAFileMissingUnderEveryNameIsWarnedAbout) {
    testsupport::ScopedUserFolders folders;
    KVReport::ResetForTests();
    KVReport::start();
    std::vector<std::string> warnings;
    // Collects warnings and errors by caption and leaves out ordinary messages, so the list can
    // later be compared as a whole.
    KVReport::SetObserver([&](const std::string& caption, const std::string& text) {
        if (caption.find("warning") != std::string::npos || caption.find("error") != std::string::npos) {
            warnings.push_back(text);
        }
    });
    platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
    FileManager::ResetForTests();
    LanguageManager::ResetForTests();
    ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "client.exe").string()));
    FileManager::startup();
    LanguageManager::SetSystemLanguageForTests(std::string("enu"));
    LanguageManager::startup();
    // Startup may leave warnings of its own; the checks below are about the two loads.
    warnings.clear();

    // Only under language\ in the install.
    LanguageSection found;
    // A null language code means the user's language, which is why the file names in the expected
    // warnings end in .enu.
    EXPECT_TRUE(found.load("gt_1010", nullptr, "gt_1010"));
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    LanguageSection missing;
    EXPECT_FALSE(missing.load("nosuch", nullptr, "nosuch"));
    // The failed try under the plain name leaves no line here. The warnings come from the last
    // try, in the language folder, in the order open, load, section, and the comparison pins both
    // their number and their order.
    const std::vector<std::string> expected = {
        "FileManager::open: failed to open 'language\\nosuch.enu' with given mode 'rb' on any of paths in "
        "searchPaths.\n",
        "FileManager::load: failed to load 'language\\nosuch.enu'.\n",
        "LanguageSection::load: cannot load from file 'nosuch'.\n",
    };
    EXPECT_EQ(warnings, expected);

    // The observer holds a reference to the local list, so it has to be removed before the list
    // goes out of scope; a later report would otherwise write to a dead object.
    KVReport::SetObserver(nullptr);
    LanguageManager::ResetForTests();
    FileManager::ResetForTests();
    platform::SetMessageBoxSink(nullptr);
    KVReport::ResetForTests();
}

} // namespace
