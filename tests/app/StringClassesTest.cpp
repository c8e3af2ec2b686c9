/*
 * Pins down how the two string classes treat missing and empty buffers, growth, self-assignment,
 * numbers, matching and parsing. They start out differently: a default CUnicodeString already
 * shows a buffer with just a terminator, while a default CAsciiString has none until it receives
 * text. The tests compare buffer addresses to tell reuse from reallocation, and contents to check
 * the result.
 */
#include "app/CAsciiString.h"
#include "app/CUnicodeString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns a missing buffer into an empty string, so a test that cares about the difference has to
// look at GetBuffer() itself.
std::u16string Text(const CUnicodeString& s) {
    return s.GetBuffer() ? std::u16string(s.GetBuffer()) : std::u16string();
}

TEST(CUnicodeString, NullVersusEmpty) {
    CUnicodeString empty;
    ASSERT_NE(empty.GetBuffer(), nullptr);
    EXPECT_EQ(empty.GetBuffer()[0], 0);
    EXPECT_EQ(empty.GetLength(), 0);

    // The cast selects the char16_t constructor; a bare nullptr would fit the const char* one
    // equally well and not compile.
    CUnicodeString missing(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(missing.GetBuffer(), nullptr);
    EXPECT_EQ(missing.GetLength(), 0);
    ASSERT_NE(missing.At(0), nullptr);
    EXPECT_EQ(*missing.At(0), 0);
    // Both read as the empty string.
    EXPECT_TRUE(missing.EqualsNoCase(empty));
    EXPECT_TRUE(empty.EqualsNoCase(missing));
    EXPECT_EQ(*empty.At(0), 0);
    EXPECT_EQ(empty.At(0), missing.At(5)); // the one shared zero character

    CUnicodeString copyOfMissing(missing);
    EXPECT_EQ(copyOfMissing.GetBuffer(), nullptr);

    // Null bytes give an empty string with a buffer, unlike null char16_t text, which leaves the
    // buffer missing.
    CUnicodeString fromNullBytes(static_cast<const char*>(nullptr));
    ASSERT_NE(fromNullBytes.GetBuffer(), nullptr);
    EXPECT_EQ(fromNullBytes.GetLength(), 0);

    // A missing buffer still grows on append.
    missing.Append(u"ab");
    EXPECT_EQ(Text(missing), u"ab");
    CUnicodeString alsoMissing(static_cast<const char16_t*>(nullptr));
    alsoMissing.AppendChar(u'x');
    EXPECT_EQ(Text(alsoMissing), u"x");
    // Assigning null to a missing buffer keeps it missing and empty.
    CUnicodeString stillMissing(static_cast<const char16_t*>(nullptr));
    stillMissing.Assign(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(stillMissing.GetBuffer(), nullptr);
    EXPECT_FALSE(stillMissing.DropLastChar(u'x'));
    // An empty prefix matches any string that has a buffer, so this result comes from the missing
    // buffer alone.
    EXPECT_FALSE(stillMissing.StartsWith(""));
    EXPECT_FALSE(stillMissing.IsPrefixOf("abc"));
}

TEST(CUnicodeString, AtOutsideTheStringIsTheSharedZero) {
    CUnicodeString s(u"abc");
    EXPECT_EQ(*s.At(0), u'a');
    EXPECT_EQ(*s.At(2), u'c');
    // Index 3 is where the terminator sits, yet At treats it as outside: the result is the shared
    // zero, as the address comparison below shows.
    EXPECT_EQ(*s.At(3), 0);
    EXPECT_EQ(*s.At(-1), 0);
    EXPECT_EQ(s.At(3), s.At(-1));
}

TEST(CUnicodeString, GrowthAndAssignment) {
    CUnicodeString s;
    const char16_t* before = s.GetBuffer();
    s.Append(u"");
    s.Append(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(s.GetBuffer(), before); // nothing allocated
    for (int i = 0; i < 200; ++i) {
        s.AppendChar(static_cast<char16_t>(u'a' + i % 26));
    }
    EXPECT_EQ(s.GetLength(), 200);
    // 199 % 26 is 17, so the last letter appended is 'r'.
    EXPECT_EQ(*s.At(199), u'a' + 199 % 26);
    s.Append(u"xyz");
    EXPECT_EQ(s.GetLength(), 203);
    // A shorter assignment reuses the buffer.
    const char16_t* big = s.GetBuffer();
    s.Assign(u"short");
    EXPECT_EQ(s.GetBuffer(), big);
    EXPECT_EQ(Text(s), u"short");
    s.AppendChar(0);
    EXPECT_EQ(s.GetLength(), 5);
    // Null empties a string that has a buffer but keeps the buffer, so the address stays the same.
    s.Assign(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetBuffer(), big);
    EXPECT_EQ(s.GetBuffer()[0], 0);

    // Appending or assigning a string to itself, or a part of itself.
    CUnicodeString t(u"ab");
    // The source lies in the buffer that has to grow, so it must stay readable until it is copied.
    // "ab" becomes "abab", and appending the tail from index 2 then gives "ababab".
    t.Append(t);
    EXPECT_EQ(Text(t), u"abab");
    t.Append(t.GetBuffer() + 2);
    EXPECT_EQ(Text(t), u"ababab");
    // Source and target overlap here: the "ab" at index 4 has to move to the front of the same
    // buffer.
    t.Assign(t.GetBuffer() + 4);
    EXPECT_EQ(Text(t), u"ab");
    t = t;
    EXPECT_EQ(Text(t), u"ab");

    CUnicodeString copy(t);
    copy.AppendChar(u'!');
    EXPECT_EQ(Text(t), u"ab");
    EXPECT_EQ(Text(copy), u"ab!");
    CUnicodeString moved(std::move(copy));
    EXPECT_EQ(Text(moved), u"ab!");
}

TEST(CUnicodeString, NumbersAndBytes) {
    CUnicodeString s(u"n=");
    s.AppendNumber(-42);
    EXPECT_EQ(Text(s), u"n=-42");
    // INT32_MIN has no positive counterpart in 32 bits, so negating it as an int before writing
    // the digits would overflow.
    s.AppendNumber(INT32_MIN);
    EXPECT_EQ(Text(s), u"n=-42-2147483648");
    // Byte 0xE9 must widen without its sign; where char is signed, a plain conversion would give
    // U+FFE9 instead of U+00E9.
    CUnicodeString bytes("caf\xE9");
    EXPECT_EQ(Text(bytes), u"caf\u00E9");
}

TEST(CUnicodeString, MatchingHelpers) {
    // IsPrefixOf asks whether this string begins the argument; StartsWith asks the reverse.
    EXPECT_TRUE(CUnicodeString(u"all").IsPrefixOf("allnames"));
    EXPECT_TRUE(CUnicodeString(u"all").IsPrefixOf("all"));
    EXPECT_FALSE(CUnicodeString(u"all").IsPrefixOf("al"));
    EXPECT_TRUE(CUnicodeString(u"").IsPrefixOf("x"));
    EXPECT_FALSE(CUnicodeString(u"\u00E9").IsPrefixOf("\xE9")); // high bytes never match
    // A null text reads as the empty text; a string without a buffer is never a prefix.
    EXPECT_TRUE(CUnicodeString(u"").IsPrefixOf(nullptr));
    EXPECT_FALSE(CUnicodeString(u"a").IsPrefixOf(nullptr));
    EXPECT_FALSE(CUnicodeString(static_cast<const char16_t*>(nullptr)).IsPrefixOf("x"));
    EXPECT_FALSE(CUnicodeString(static_cast<const char16_t*>(nullptr)).StartsWith(""));

    EXPECT_TRUE(CUnicodeString(u"allnames").StartsWith("all"));
    EXPECT_TRUE(CUnicodeString(u"all").StartsWith(""));
    EXPECT_FALSE(CUnicodeString(u"al").StartsWith("all"));
    EXPECT_FALSE(CUnicodeString(u"abc").StartsWith("abd"));

    EXPECT_TRUE(CUnicodeString(u"Hello").EqualsNoCase(CUnicodeString(u"hELLO")));
    EXPECT_TRUE(CUnicodeString(u"Hello").NotEqualsNoCase(CUnicodeString(u"Help")));
}

TEST(CUnicodeString, GetAfterParseRangeDropLastChar) {
    CUnicodeString out(u"old");
    CUnicodeString(u"key=value").GetAfter(out, u'=');
    EXPECT_EQ(Text(out), u"value");
    // Without the separator the output is emptied, so the "value" of the previous call does not
    // linger.
    CUnicodeString(u"keyvalue").GetAfter(out, u'=');
    EXPECT_EQ(out.GetLength(), 0);
    CUnicodeString self(u"a=b=c");
    // Output and source are the same object, so the rest must be taken before the output is
    // overwritten. The split is at the first '=', which leaves "b=c".
    self.GetAfter(self, u'=');
    EXPECT_EQ(Text(self), u"b=c");

    struct Case {
        const char16_t* text;
        int first;
        int second;
    };
    // A missing number gives 0. In "[-9]" the dash is the separator, not a sign, so the result is
    // 0 and 9.
    const Case ranges[] = {
        {u"[12-345]", 12, 345}, {u"none", 0, 0}, {u"x[7-8]y", 7, 8},
        {u"[12", 12, 0},        {u"[3-", 3, 0},  {u"[-9]", 0, 9},
    };
    for (const Case& c : ranges) {
        // Starting from -1 shows that ParseRange writes both outputs, even when it finds no range.
        int a = -1;
        int b = -1;
        CUnicodeString(c.text).ParseRange(a, b);
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.second);
    }
    int a = -1;
    int b = -1;
    CUnicodeString(static_cast<const char16_t*>(nullptr)).ParseRange(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    CUnicodeString line(u"text\n");
    EXPECT_TRUE(line.DropLastChar(u'\n'));
    EXPECT_EQ(Text(line), u"text");
    EXPECT_FALSE(line.DropLastChar(u'\n'));
    CUnicodeString none(u"");
    // The terminator must not count as a last character, or an empty string would appear to end in
    // 0.
    EXPECT_FALSE(none.DropLastChar(0));
}

TEST(CAsciiString, NullVersusEmptyAndGrowth) {
    CAsciiString s;
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(s.Append(""), nullptr); // nothing allocated
    s.Assign(nullptr);
    EXPECT_EQ(s.GetBuffer(), nullptr);

    CAsciiString fromNull(nullptr);
    EXPECT_EQ(fromNull.GetBuffer(), nullptr);

    s.AppendSelf("ab").AppendSelf("cd").AppendNumber(-7);
    EXPECT_STREQ(s.GetBuffer(), "abcd-7");
    const char* first = s.GetBuffer();
    std::string big(500, 'x');
    s.Append(big.c_str());
    // "abcd-7" has 6 characters, and 500 more make 506.
    EXPECT_EQ(s.GetLength(), 506);
    EXPECT_NE(s.GetBuffer(), first);
    const char* grown = s.GetBuffer();
    s.Assign("short");
    EXPECT_EQ(s.GetBuffer(), grown); // assignment never shrinks
    EXPECT_STREQ(s.GetBuffer(), "short");
    // The string has a buffer now, so null empties it; the same call near the top left a missing
    // buffer missing.
    s.Assign(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.GetBuffer(), "");

    CAsciiString t("xy");
    t.Append(t.GetBuffer());
    EXPECT_STREQ(t.GetBuffer(), "xyxy");
    CAsciiString copy(t);
    copy = t;
    copy.Append("!");
    EXPECT_STREQ(t.GetBuffer(), "xyxy");
    EXPECT_STREQ(copy.GetBuffer(), "xyxy!");
}

} // namespace
