/*
 * Checks the UTF-16 string helpers and the speech filter that works on the same kind of text. Many
 * of the tests walk a table of inputs and expected results, so a new edge case is often just one
 * more row. The helper tests use local buffers and can run in any order. The filter test at the
 * end changes the global word list, so it clears the list before and after itself.
 */
#include "app/WideStr.h"
#include "app/WordLists.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Null becomes an empty string, because building a std::u16string from a null pointer is
// undefined.
std::u16string W(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string();
}

TEST(WideStr, LengthAndNullText) {
    EXPECT_EQ(WideStrLen(u"abc"), 3);
    EXPECT_EQ(WideStrLen(u""), 0);
    EXPECT_EQ(WideStrLen(nullptr), 0);
}

TEST(WideStr, ComparisonsGiveMinusOneZeroOne) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int cmp;
        int icmp;
    };
    // Null equals the empty string, and units compare as unsigned values: 0xFFFF sorts above 'a'.
    // "Zed" against "zED" gives -1 by code ('Z' 90, 'z' 122) but 0 once case is folded.
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},    {u"abc", u"ABC", 1, 0},  {u"ABC", u"abd", -1, -1}, {u"ab", u"abc", -1, -1},
        {u"abc", u"ab", 1, 1},     {u"", u"", 0, 0},        {nullptr, u"", 0, 0},     {u"\xFFFF", u"a", 1, 1},
        {u"a", u"\x8000", -1, -1}, {u"Zed", u"zED", -1, 0}, {u"[", u"a", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideStrCmp(c.a, c.b), c.cmp) << std::string(W(c.a).begin(), W(c.a).end());
        EXPECT_EQ(WideStrICmp(c.a, c.b), c.icmp) << std::string(W(c.a).begin(), W(c.a).end());
    }
    // '[' lies between the upper and the lower case letters.
    EXPECT_EQ(WideStrCmp(u"[", u"A"), 1);
    // Folding goes to lower case: 'A' (65) becomes 'a' (97), which puts '[' (91) below it. Folding
    // to upper case would give 1 here.
    EXPECT_EQ(WideStrICmp(u"[", u"A"), -1);
    EXPECT_EQ(WideStrNICmp(u"HelloX", u"helloY", 5), 0);
    // The sixth unit decides: 'X' folds to 'x', one below 'y'. With a limit of 5 it is never
    // reached.
    EXPECT_EQ(WideStrNICmp(u"HelloX", u"helloY", 6), -1);
    EXPECT_EQ(WideStrNICmp(u"ab", u"ab", 10), 0);
    EXPECT_EQ(WideStrNICmp(u"a", u"b", 0), 0);
}

TEST(WideStr, CopyCatAndDuplicate) {
    char16_t buf[32];
    WideStrCpy(buf, u"ab");
    WideStrCat(buf, u"cd");
    // The byte 0xE9 must widen to U+00E9. Widening it through a signed char would give 0xFFE9.
    WideStrCatAscii(buf, "e\xE9");
    EXPECT_EQ(W(buf), u"abcde\u00E9");

    // Filled with 'x' so that a missing terminator shows. Copying 3 units also writes a zero at
    // index 3, so the buffer must hold the count plus one.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    WideStrNCpy(small, u"abcdef", 3);
    EXPECT_EQ(W(small), u"abc");
    WideStrNCpy(small, u"a", 3);
    EXPECT_EQ(W(small), u"a");
    WideStrNCpy(small, nullptr, 3); // nothing written
    EXPECT_EQ(W(small), u"a");
    EXPECT_EQ(WideStrNCpy(nullptr, u"a", 3), nullptr);

    // The copy belongs to the caller and is released with delete[].
    char16_t* dup = WideStrDup(u"copy");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(W(dup), u"copy");
    delete[] dup;
    EXPECT_EQ(WideStrDup(nullptr), nullptr);
}

TEST(WideStr, WidenAndNarrow) {
    char16_t wide[8];
    AsciiToWide(wide, "A\xFF");
    EXPECT_EQ(wide[0], u'A');
    EXPECT_EQ(wide[1], 0xFF);
    EXPECT_EQ(wide[2], 0);
    // A null source still writes the terminator, replacing the 'A' left by the call before.
    WidenAscii(wide, nullptr);
    EXPECT_EQ(wide[0], 0);

    char narrow[8];
    WideToAscii(narrow, u"a\u0142b");
    // U+0142 keeps only its low byte, 0x42, which is 'B'. The literal is split because "\x42b"
    // would be read as one longer hex escape.
    EXPECT_EQ(std::string(narrow), std::string("a\x42"
                                               "b"));
    // This variant leaves out what the other would truncate. U+00E9 goes too, although it would
    // fit in a byte.
    WideToAsciiDropHigh(narrow, u"a\u00E9b\u4E00c");
    EXPECT_EQ(std::string(narrow), "abc");
}

TEST(WideStr, CharacterClasses) {
    EXPECT_TRUE(IsWideSpace(u' '));
    EXPECT_FALSE(IsWideSpace(u'\t'));
    EXPECT_TRUE(IsWideDigit(u'0'));
    EXPECT_TRUE(IsWideDigit(u'9'));
    EXPECT_FALSE(IsWideDigit(u'a'));
    EXPECT_FALSE(IsWideDigit(0xFF10)); // full-width digit
}

TEST(WideStr, AtoiRules) {
    struct Case {
        const char16_t* text;
        int32_t dec;
        int32_t hex;
    };
    // Every minus flips the sign, so "--5" is 5, and plus signs change nothing. Reading stops at
    // the first unit that is no digit in the radix, and a leading space already stops it. In
    // hexadecimal "4294967297" has ten digits, of which the low eight, 94967297, remain.
    const Case cases[] = {
        {u"123", 123, 0x123},
        {u"+42", 42, 0x42},
        {u"-17", -17, -0x17},
        {u"--5", 5, 5},
        {u"-+-+8", 8, 8},
        {u"12ab", 12, 0x12ab},
        {u"ff", 0, 0xff},
        {u"FFx1", 0, 0xff},
        {u" 5", 0, 0},
        {u"", 0, 0},
        {nullptr, 0, 0},
        {u"7 8", 7, 7},
        {u"4294967297", 1, static_cast<int32_t>(0x94967297u)}, // wraps around 32 bits instead of overflowing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideAtoi(c.text), c.dec);
        EXPECT_EQ(WideAtoiHex(c.text), c.hex);
    }
}

TEST(WideStr, ItoaWritesSignAndDigits) {
    char16_t buf[WIDE_ITOA_SIZE];
    EXPECT_EQ(W(WideItoa(0, buf, 10)), u"0");
    EXPECT_EQ(W(WideItoa(-42, buf, 10)), u"-42");
    EXPECT_EQ(W(WideItoa(INT32_MAX, buf, 10)), u"2147483647");
    // INT32_MIN has no positive counterpart in 32 bits, so negating it as an int32_t before taking
    // digits would overflow.
    EXPECT_EQ(W(WideItoa(INT32_MIN, buf, 10)), u"-2147483648");
    EXPECT_EQ(W(WideItoa(255, buf, 16)), u"ff");
    EXPECT_EQ(W(WideItoa(35, buf, 36)), u"z");
    // A radix that could need more digits than the buffer holds is taken as decimal.
    EXPECT_EQ(W(WideItoa(INT32_MIN, buf, 2)), u"-2147483648");
}

TEST(WideStr, ToLowerTable) {
    struct Case {
        char16_t in;
        char16_t out;
    };
    // Upper case is even at 0x100 and 0x176 but odd from 0x179 to 0x17D, so one parity rule cannot
    // serve the whole range. 0x80, 0x81 and 0x9A map to accented Latin-1 letters, while 0xDE stays
    // as it is.
    const Case cases[] = {
        {u'A', u'a'},   {u'Z', u'z'},   {u'a', u'a'},     {u'[', u'['},   {0x80, 0xE7},   {0x81, 0xFC},
        {0x9A, 0xFC},   {0x86, 0x86},   {0xC0, 0xE0},     {0xDD, 0xFD},   {0xDE, 0xDE},   {0x100, 0x101},
        {0x101, 0x101}, {0x176, 0x177}, {0x177, 0x177},   {0x179, 0x17A}, {0x17A, 0x17A}, {0x17B, 0x17C},
        {0x17D, 0x17E}, {0x17E, 0x17E}, {0x4E00, 0x4E00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToLower(c.in), c.out) << std::hex << static_cast<int>(c.in);
    }
}

} // namespace

namespace {

TEST(WideStr, SpeechObscenityFilter) {
    ResetWordListsForTests();
    ASSERT_TRUE(AddObsceneWord(u"darn"));
    ASSERT_TRUE(AddObsceneWord(u"\u00E9vil"));
    char16_t text[] = u"oh darn, \u00E9vil DARN \u4E00";
    const std::u16string before(text);
    FilterSpeechObscenity(text);
    const std::u16string after(text);
    ASSERT_EQ(after.size(), before.size());
    // These are the indexes of "darn" (3 to 6), the accented word (9 to 12) and "DARN" (14 to 17).
    // Masking works in place, so the length and the other positions keep their meaning.
    for (size_t i : {3u, 4u, 5u, 6u, 9u, 10u, 11u, 12u, 14u, 15u, 16u, 17u}) {
        EXPECT_NE(after[i], before[i]) << i;
    }
    EXPECT_EQ(after.substr(0, 3), u"oh ");
    EXPECT_EQ(after[7], u',');
    EXPECT_EQ(after.back(), u'\u4E00');
    FilterSpeechObscenity(nullptr);
    ResetWordListsForTests();
}

} // namespace
