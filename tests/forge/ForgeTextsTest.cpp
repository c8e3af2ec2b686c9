// The forged help texts and tooltips, read as the program reads them: plain words for the
// windows and buttons a player meets, and nothing that reads like a placeholder.
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/LanguageSection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A null string or one without a buffer gives empty text. A character of 128 or more becomes '?',
// so it cannot pass for the plain letter a test expects.
std::string Narrow(const CUnicodeString* s) {
    std::string out;
    for (int i = 0; s && s->GetBuffer() && i < s->GetLength(); ++i) {
        out.push_back(s->GetBuffer()[i] < 128 ? static_cast<char>(s->GetBuffer()[i]) : '?');
    }
    return out;
}

class ForgeTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVReport::ResetForTests();
        LanguageManager::ResetForTests();
        // Stands in for the program's file access: backslashes in the name become slashes and the
        // path is looked up in the fixture folder. A missing file is answered with false before
        // any read is tried.
        LanguageManager::SetFileLoader([](const std::string& name, std::vector<uint8_t>& bytes) {
            std::string path = name;
            for (char& c : path) {
                c = c == '\\' ? '/' : c;
            }
            const std::filesystem::path full = testsupport::FixtureDir() / path;
            if (!std::filesystem::exists(full)) {
                return false;
            }
            bytes = testsupport::ReadFileBytes(full);
            return true;
        });
        // The loader and both language settings are in place before startup runs, so the language
        // does not depend on the machine the test runs on.
        LanguageManager::SetSystemLanguageForTests("enu");
        LanguageManager::SetConfiguredLanguageForTests(std::string());
        LanguageManager::startup();
    }
    void TearDown() override {
        LanguageManager::ResetForTests();
        KVReport::ResetForTests();
    }
    static LanguageSection* Section(const char* name) {
        return LanguageManager::loadSection(name, LanguageManager::getUserLanguageCode(), name, false, false,
                                            false);
    }
};

TEST_F(ForgeTextsTest, HelpTextsAndTooltipsArePlainWords) {
    // Exact texts at fixed indexes: a text that moved by one place fails here, though the scan
    // below would let it pass.
    const struct {
        const char* section;
        int index;
        const char* text;
    } known[] = {
        {"gt_0000", 9, "A barrel"},          // the barrel's container window
        {"gt_2000", 12, "Show the journal"}, // the paperdoll's journal button
        {"gt_2000", 15, "Show your skills"},
        {"tooltips", 5, "Log out and return to the main menu"},
        {"tooltips", 27, "Play the chosen character"},
    };
    for (const auto& k : known) {
        LanguageSection* s = Section(k.section);
        ASSERT_NE(s, nullptr) << k.section;
        EXPECT_EQ(Narrow(s->getStr(k.index, true)), k.text) << k.section << " " << k.index;
    }
    // Scans all entries of each section for a leftover section name or the words "Help for". A
    // null entry narrows to empty text and passes, so this loop judges only the texts that are
    // there.
    for (const char* name : {"gt_0000", "gt_1010", "gt_2000", "gt_2310", "gt_2400", "gt_4000", "gt_5000",
                             "gt_5400", "tooltips"}) {
        LanguageSection* s = Section(name);
        ASSERT_NE(s, nullptr) << name;
        for (int i = 0; i < s->getCount(); ++i) {
            const std::string text = Narrow(s->getStr(i, true));
            EXPECT_EQ(text.find("gt_"), std::string::npos) << name << " " << i << ": " << text;
            EXPECT_EQ(text.find("Help for"), std::string::npos) << name << " " << i << ": " << text;
        }
    }
}

} // namespace
