// The mail text: written and read back equal, hostile fields kept inside their own line and
// delimiters, and incomplete texts refused.
#include "chat/MailFormat.h"
#include "tests/support/ReportLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Fills both parties with fixed valid values, so a test varies the subject and body here and
// changes other fields afterwards.
MessengerMail Mail(std::u16string subject, std::u16string body) {
    MessengerMail m;
    m.toAddress = u"ann@kv";
    m.toName = u"Ann";
    m.toDescription = u"dummy";
    m.fromAddress = u"77@messenger.korvane";
    m.fromName = u"Alden of Velmora";
    m.subject = std::move(subject);
    m.body = std::move(body);
    return m;
}

TEST(MailFormatTest, TheMailTextHasItsHeaderLinesAndReadsBackEqual) {
    // The body has an empty line and bare newlines of its own: reading must split at the first
    // empty line and leave the rest untouched.
    const MessengerMail mail = Mail(u"Hello", u"first line\r\n\r\nafter a blank\r\n<BQ>quoted\n</BQ>");
    const std::u16string text = WriteMessengerMail(mail);
    EXPECT_EQ(text, u"To: <ann@kv> \"Ann\" (dummy)\r\nFrom: <77@messenger.korvane> \"Alden of Velmora\"\r\n"
                    u"Subject: Hello\r\n\r\nfirst line\r\n\r\nafter a blank\r\n<BQ>quoted\n</BQ>");
    // The last case puts the subject exactly at the field limit, where nothing is cut, and shows
    // that a body of 20000 units is not held to that limit.
    const MessengerMail cases[] = {
        mail,
        Mail(u"", u""),
        Mail(u"\u00C9t\u00E9 \u2603", u"unicode \u00FF\uFFFD body"),
        Mail(std::u16string(kMailFieldUnits, u's'), std::u16string(20000, u'b')),
    };
    for (const MessengerMail& m : cases) {
        MessengerMail back;
        ASSERT_TRUE(ParseMessengerMail(WriteMessengerMail(m), back));
        EXPECT_EQ(back, m);
    }
    EXPECT_EQ(MessengerQuoteBlock(u"old text"), u"<BQ>old text\n</BQ>");
    EXPECT_EQ(MessengerAddressText(u"a@kv", u"A", u"d"), u"<a@kv> \"A\" (d)");
}

TEST(MailFormatTest, HostileFieldsCannotAddHeaderLinesOrBreakTheirDelimiters) {
    // The s suffix keeps the full length of the literal, so the text after the NUL reaches the
    // writer, which drops the NUL itself.
    MessengerMail mail = Mail(u"hi\r\nTo: <evil@kv> \"Evil\" ()", u"body\0after a NUL"s);
    // A quote and an opening bracket are taken out, while the closing bracket stays in a name:
    // An"n (x) becomes Ann x). A subject has no closing delimiter, so there just the line break
    // has to go.
    mail.toName = u"An\"n (x)";
    mail.toAddress = u"ann@kv> \"Other\" (";
    mail.toDescription = u"dum)my";
    mail.fromName = u"Al\r\nSubject: forged";
    const std::u16string text = WriteMessengerMail(mail);
    EXPECT_EQ(
        text,
        u"To: <ann@kv Other > \"Ann x)\" (dummy)\r\nFrom: <77@messenger.korvane> \"AlSubject: forged\"\r\n"
        u"Subject: hiTo: <evil@kv> \"Evil\" ()\r\n\r\nbodyafter a NUL");
    MessengerMail back;
    ASSERT_TRUE(ParseMessengerMail(text, back));
    EXPECT_EQ(back.toAddress, u"ann@kv Other ");
    EXPECT_EQ(back.toName, u"Ann x)");
    EXPECT_EQ(back.toDescription, u"dummy");
    EXPECT_EQ(back.subject, u"hiTo: <evil@kv> \"Evil\" ()");
    // Over-long fields are cut.
    mail = Mail(std::u16string(1000, u's'), u"");
    mail.toName = std::u16string(1000, u'n');
    ASSERT_TRUE(ParseMessengerMail(WriteMessengerMail(mail), back));
    EXPECT_EQ(back.subject.size(), kMailFieldUnits);
    EXPECT_EQ(back.toName.size(), kMailFieldUnits);
}

TEST(MailFormatTest, IncompleteMailTextsAreRefusedWithALogLine) {
    testsupport::ReportLog reports;
    // In turn: no text, no From line, no Subject line, no empty line after the header, and the
    // lines in the wrong order.
    const std::u16string cases[] = {
        u"",
        u"To: <a> \"A\" ()",
        u"To: <a> \"A\" ()\r\nFrom: <b> \"B\"\r\n",
        u"To: <a> \"A\" ()\r\nFrom: <b> \"B\"\r\nSubject: s\r\nbody without the empty line",
        u"From: <b> \"B\"\r\nTo: <a> \"A\" ()\r\nSubject: s\r\n\r\n",
    };
    for (const std::u16string& text : cases) {
        // The target is filled beforehand, which shows that a refused text leaves its subject as
        // it was.
        MessengerMail out = Mail(u"kept", u"kept");
        EXPECT_FALSE(ParseMessengerMail(text, out));
        EXPECT_EQ(out.subject, u"kept");
    }
    EXPECT_EQ(reports.Count("ParseMessengerMail: the mail text has no complete header"),
              static_cast<int>(std::size(cases)));
    // Prefixes are read without regard to case.
    MessengerMail out;
    // A header that ends with its empty line is complete; the body may be empty.
    EXPECT_TRUE(ParseMessengerMail(u"to: <a> \"A\" ()\r\nFROM: <b> \"B\"\r\nsubject: s\r\n\r\n", out));
    EXPECT_EQ(out.fromAddress, u"b");
}

} // namespace
