/*
 * Checks that the speech filter masks a listed word in place in a UTF-16 buffer, whatever its case
 * and even when ideographs touch it, and leaves other text unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/WideStr.h"
#include "app/WordLists.h"

namespace {

class UnicodeSpeechFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWordListsForTests();
        ASSERT_TRUE(AddObsceneWord(u"darn"));
    }
    void TearDown() override { ResetWordListsForTests(); }
};

TEST_F(UnicodeSpeechFilterTest, MasksAsciiWordsAndLeavesWideCharactersAlone) {
    std::u16string text = u"oh DARN it \u4E00darn\u4E01";
    FilterSpeechObscenity(text.data());
    EXPECT_EQ(text.find(u"DARN"), std::u16string::npos);
    EXPECT_EQ(text.find(u"darn"), std::u16string::npos);
    EXPECT_EQ(text.substr(0, 3), u"oh ");
    // The fixed indices hold only if masking keeps the length: DARN fills 3 to 6, darn 12 to 15.
    EXPECT_EQ(text.substr(7, 4), u" it ");
    EXPECT_EQ(text[11], u'\u4E00');
    EXPECT_EQ(text[16], u'\u4E01');
    std::u16string clean = u"all fine \u00E9t\u00E9";
    const std::u16string before = clean;
    FilterSpeechObscenity(clean.data());
    EXPECT_EQ(clean, before);
    FilterSpeechObscenity(nullptr);
}

} // namespace
