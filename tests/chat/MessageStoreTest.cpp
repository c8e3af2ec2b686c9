// The messenger's message store: message lists parsed into sorted headers, bodies, addresses,
// the new-address notice, the table caps and the hostile lists.
#include "chat/MessageStore.h"
#include "chat/GMSCommands.h"
#include "net/GMSSock.h"
#include "tests/support/ReportLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// The store is shared by the whole process, so it is reset before and after a test. Commands it
// sends are read back from a fresh link object, and refused input is counted through the report
// log.
class MessageStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The member zone has already set TZ to UTC, since members are built before SetUp; tzset
        // makes the C library take up the new value.
        tzset();
        ResetMessengerStoreForTests();
        pGMSSock = new CGMSSock();
    }
    void TearDown() override {
        delete pGMSSock;
        pGMSSock = nullptr;
        ResetMessengerStoreForTests();
    }

    // The command lines queued on the link, as text.
    static std::vector<std::u16string> TakeLinkLines() {
        // Splits the buffer at zero units. The string opened after the last terminator is popped,
        // so text without a terminator would be missing from the result.
        std::vector<std::u16string> out(1);
        for (int at = 0; at + 1 < pGMSSock->sendLen; at += 2) {
            const char16_t c = static_cast<char16_t>(pGMSSock->sendBuf[at] | pGMSSock->sendBuf[at + 1] << 8);
            if (c == 0) {
                out.emplace_back();
            } else {
                out.back().push_back(c);
            }
        }
        out.pop_back();
        pGMSSock->sendLen = 0;
        return out;
    }

    // Widens char by char, which fits ASCII; a char above 7F may be negative and would widen to a
    // unit such as FFE9.
    static std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    // Builds one message of a list: the id on its own line, then the prefixed lines. An empty date
    // still writes its prefix, and read must be a single digit, as it is added to the character 0.
    static std::u16string Header(int id, const std::u16string& to, const std::u16string& from,
                                 const std::u16string& date, const std::u16string& subject, int read) {
        std::u16string out = U(std::to_string(id)) + u"\r\n";
        out += u"To: <" + to + u"@kv> \"" + to + u"\" ()\r\n";
        out += u"From: <" + from + u"@kv> \"" + from + u"\" (friend)\r\n";
        out += u"Date: " + date + u"\r\n";
        out += u"Subject: " + subject + u"\r\n";
        out += u"Read: " + std::u16string(1, static_cast<char16_t>(u'0' + read)) + u"\r\n";
        return out;
    }

    // Takes the store lock itself, so a caller must not hold it: one thread cannot lock a
    // std::mutex twice. The walk ends at the first null, one past the last message.
    static std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        std::lock_guard<std::mutex> hold(MessengerStoreLock());
        for (int i = 0; MessengerMessageAt(i); ++i) {
            ids.push_back(MessengerMessageAt(i)->messageId);
        }
        return ids;
    }

    testsupport::ScopedEnv zone{"TZ", "UTC"};
    testsupport::ReportLog reports;
};

TEST_F(MessageStoreTest, AListIsGroupedByRecipientAndOrderedByDateWithItsFieldsFilled) {
    // The arrival order 5, 7, 6, 8 differs from the expected one: Bob sorts before Zed, and Bob's
    // March message comes before his two of December.
    std::u16string list = Header(5, u"Zed", u"Ann", u"Wed Jan 05 12:00:00 2000 GMT", u"late", 1);
    list += u"a line between messages is skipped\r\n";
    list += Header(7, u"Bob", u"Cy", u"Sun Dec 31 12:00:00 2000 GMT", u"newest", 0);
    list += Header(6, u"Bob", u"Di", u"Mon Mar 06 08:09:10 2000 GMT", u"older", 1);
    // Same recipient and date as message 7: it goes after it (arrival order).
    list += Header(8, u"Bob", u"Ed", u"Sun Dec 31 12:00:00 2000 GMT", u"twin", 0);
    int redraws = 0;
    GetMessengerStoreHooks().redrawMessageList = [&] { ++redraws; };
    MessengerAddMessageHeaders(list);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{6, 7, 8, 5}));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(MessengerCountUnread(), 2);

    // Taken after Ids, which locks too, and held to the end, because the message is read through a
    // reference into the store.
    std::lock_guard<std::mutex> hold(MessengerStoreLock());
    const MessengerMessage& m = *MessengerMessageAt(0);
    EXPECT_EQ(m.toName, u"Bob");
    EXPECT_EQ(m.toAddress, u"Bob@kv");
    EXPECT_EQ(m.fromName, u"Di");
    EXPECT_EQ(m.fromAddress, u"Di@kv");
    EXPECT_EQ(m.subject, u"older");
    EXPECT_EQ(m.dateText, u"3/6/00");
    // Seconds, minutes, hours, the day of the year counted from 0, and years since 1900 at 365
    // days. March 6 of 2000 is day 31 + 29 + 5 = 65, and the sum is 3159245350, which does not fit
    // a signed 32-bit number.
    EXPECT_EQ(m.sortKey, 10 + 60 * 9 + 3600 * 8 + 86400 * 65 + 31536000LL * 100);
    EXPECT_EQ(m.readFlag, 1);
    EXPECT_FALSE(m.bodyLoaded);
    EXPECT_EQ(m.body, nullptr);
    EXPECT_EQ(MessengerMessageAt(3)->dateText, u"1/5/00");
    EXPECT_EQ(MessengerMessageAt(4), nullptr);
}

TEST_F(MessageStoreTest, HeaderPrefixesIgnoreCaseAndMissingLinesLeaveEmptyFields) {
    // A bare newline ends a line as well as CR LF does. The missing date leaves 0 as the sort key.
    MessengerAddMessageHeaders(u"3\nsubject: only this\nREAD: 1\n");
    std::lock_guard<std::mutex> hold(MessengerStoreLock());
    const MessengerMessage* m = MessengerMessageAt(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->subject, u"only this");
    EXPECT_EQ(m->readFlag, 1);
    EXPECT_EQ(m->toName, u"");
    EXPECT_EQ(m->dateText, u"");
    EXPECT_EQ(m->sortKey, 0);
}

TEST_F(MessageStoreTest, BadIdsDatesAndReadMarksAreRefusedWithALogLine) {
    // The first two ids are refused: 0, and one too large for an int32_t. A bad date or read mark
    // costs just that field, and the message is kept.
    std::u16string list = u"0\r\nSubject: zero is no id\r\n";
    list += u"99999999999\r\nSubject: too large\r\n";
    list += Header(4, u"Al", u"Bo", u"no date at all", u"kept", 1);
    list += u"9\r\nRead: x\r\n";
    MessengerAddMessageHeaders(list);
    // Message 9 has no To line, and its empty recipient sorts before Al.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{9, 4}));
    EXPECT_EQ(reports.Count("MessengerAddMessageHeaders: a message id that does not parse"), 2);
    EXPECT_EQ(reports.Count("MessengerAddMessageHeader: message 4 has a date that does not parse"), 1);
    EXPECT_EQ(reports.Count("MessengerAddMessageHeader: message 9 has a read mark that does not parse"), 1);
    std::lock_guard<std::mutex> hold(MessengerStoreLock());
    EXPECT_EQ(MessengerMessageAt(1)->dateText, u"");
    EXPECT_EQ(MessengerMessageAt(0)->readFlag, 0);
}

TEST_F(MessageStoreTest, ANewAddressNoticeIsDeletedAndTheAddressListAskedFor) {
    // The notice is removed from the store, deleted on the link by /o with its id, and followed by
    // /b, which asks for the address list.
    std::u16string list = u"12\r\nTo: <me@kv> \"me\" ()\r\nFrom: \"0\"<0@0>(0)\r\nSubject: new_address\r\n";
    // The marker alone, with another subject, is an ordinary message.
    list += u"13\r\nFrom: \"0\"<0@0>(0)\r\nSubject: hello\r\n";
    MessengerAddMessageHeaders(list);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{13}));
    EXPECT_TRUE(messengerAddressListWanted);
    EXPECT_EQ(TakeLinkLines(), (std::vector<std::u16string>{u"/o 12\r\n", u"/b \r\n"}));
    // The next list clears the mark.
    MessengerAddMessageHeaders(u"");
    EXPECT_FALSE(messengerAddressListWanted);
    EXPECT_TRUE(TakeLinkLines().empty());
}

TEST_F(MessageStoreTest, AListOfMoreThanTheCapStoresTheFirstInOrderAndIgnoresTheRest) {
    std::u16string list;
    for (int i = 1; i <= 2500; ++i) {
        // Recipients in falling order, so every insertion lands at the front.
        const std::string to = "R" + std::to_string(10000 - i);
        list += U(std::to_string(i)) + u"\nTo: \"" + U(to) + u"\"\n";
    }
    MessengerAddMessageHeaders(list);
    ASSERT_EQ(MessengerMessageCount(), kMaxMessengerMessages);
    EXPECT_EQ(reports.Count("the message table is full"), 1);
    const std::vector<int32_t> ids = Ids();
    EXPECT_EQ(ids.front(), kMaxMessengerMessages);
    EXPECT_EQ(ids.back(), 1);
}

TEST_F(MessageStoreTest, BodiesAreStoredTrimmedOrMarkTheMessageGone) {
    // Both have the same recipient and no date, so they keep their arrival order: 21 at index 0,
    // 22 at index 1.
    MessengerAddMessageHeaders(Header(21, u"A", u"B", u"", u"s", 0) + Header(22, u"A", u"C", u"", u"t", 0));
    struct Case {
        const char16_t* text;
        int index;
        const char16_t* body; // null: no body stored
    };
    // The rows share one store: the third replaces the body that the first stored. The end mark, a
    // dot between two CR LF pairs, is five units, so the three units of abc cannot hold it.
    const Case cases[] = {
        {u"21\r\nSubject: s\r\n\r\nHello there\r\n.\r\n", 0, u"Hello there"},
        {u"22\r\n\r\nabc", 1, u"abc"},        // shorter than the end mark: kept whole
        {u"21\r\nno empty line", 0, u""},     // no empty line: an empty body replaces the old one
        {u"22\r\nDEAD\r\n", -1, nullptr},     // gone: a fresh list is asked for
        {u"23\r\n\r\nnobody's", -1, nullptr}, // no such message
        {u"x21\r\n\r\nbad id", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + 6));
        EXPECT_EQ(MessengerSetMessageBody(c.text), c.index);
        if (c.body) {
            std::lock_guard<std::mutex> hold(MessengerStoreLock());
            const MessengerMessage* m = MessengerMessageAt(c.index);
            ASSERT_NE(m->body, nullptr);
            EXPECT_TRUE(m->bodyLoaded);
            EXPECT_EQ(*m->body, c.body);
        }
    }
    // The one request comes from the DEAD row; the unknown id and the malformed one send nothing.
    EXPECT_EQ(TakeLinkLines(), (std::vector<std::u16string>{u"/s \r\n"}));
    EXPECT_EQ(messengerStoreState, kMessengerWaiting);
    EXPECT_EQ(reports.Count("MessengerSetMessageBody: no message 23"), 1);
    EXPECT_EQ(reports.Count("MessengerSetMessageBody: a message id that does not parse"), 1);
}

TEST_F(MessageStoreTest, AddressesSortSpecialOnesFirstThenByNameAndDescription) {
    int redraws = 0;
    GetMessengerStoreHooks().redrawAddressLists = [&] { ++redraws; };
    // A description that starts with unit 1 makes the address special; the escape ends before the
    // g, which is no hex digit. Empty lines are skipped, and a lone dot ends the list.
    MessengerAddAddresses(u"<b@kv> \"Bea\" (work)\r\n"
                          u"<z@kv> \"Zoe\" (\x01gm)\r\n"
                          u"\r\n"
                          u"<a@kv> \"Bea\" (home)\r\n"
                          u"<c@kv> \"Al\" ()\r\n"
                          u".\r\n"
                          u"<after@kv> \"After the end\" ()\r\n");
    EXPECT_EQ(redraws, 1);
    std::lock_guard<std::mutex> hold(MessengerStoreLock());
    std::vector<std::u16string> order;
    for (int i = 0; MessengerAddressAt(i); ++i) {
        order.push_back(MessengerAddressAt(i)->address);
    }
    EXPECT_EQ(order, (std::vector<std::u16string>{u"z@kv", u"c@kv", u"a@kv", u"b@kv"}));
    EXPECT_TRUE(MessengerAddressAt(0)->special);
    EXPECT_FALSE(MessengerAddressAt(1)->special);
    EXPECT_EQ(MessengerAddressAt(2)->name, u"Bea");
    EXPECT_EQ(MessengerAddressAt(2)->description, u"home");
}

TEST_F(MessageStoreTest, DeletingOutsideTheTablesDoesNothingAndResetsEmptyThem) {
    MessengerAddMessageHeaders(Header(1, u"A", u"B", u"", u"s", 0) + Header(2, u"A", u"C", u"", u"t", 0));
    MessengerAddAddresses(u"<a@kv> \"A\" ()\n<b@kv> \"B\" ()\n");
    // Two entries are stored, so 2 is the first index past the end.
    for (int index : {-1, 2, 100}) {
        MessengerDeleteMessage(index);
        MessengerDeleteAddress(index);
    }
    EXPECT_EQ(MessengerMessageCount(), 2);
    EXPECT_EQ(MessengerAddressCount(), 2);
    MessengerDeleteMessage(0);
    MessengerDeleteAddress(1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2}));
    // Message 2 moved down to index 0 when message 1 was deleted, so an index does not outlive a
    // deletion.
    EXPECT_EQ(MessengerFindMessage(2), 0);
    EXPECT_EQ(MessengerFindMessage(1), -1);
    {
        // The block frees the lock before the store is called again below.
        std::lock_guard<std::mutex> hold(MessengerStoreLock());
        EXPECT_EQ(MessengerAddressAt(0)->address, u"a@kv");
    }
    MessengerResetMessages();
    EXPECT_EQ(messengerStoreState, kMessengerProcessing);
    MessengerResetAddresses();
    EXPECT_EQ(MessengerMessageCount(), 0);
    EXPECT_EQ(MessengerAddressCount(), 0);
}

TEST_F(MessageStoreTest, TheAddressTableStopsAtItsCap) {
    std::u16string list;
    for (int i = 0; i < kMaxMessengerAddresses + 5; ++i) {
        const std::string name = "n" + std::to_string(i);
        list += u"<x> \"" + U(name) + u"\" ()\n";
    }
    MessengerAddAddresses(list);
    EXPECT_EQ(MessengerAddressCount(), kMaxMessengerAddresses);
    // Five entries are over the cap, yet the list logs once. The single add below logs again,
    // which makes two.
    EXPECT_EQ(reports.Count("MessengerAddAddress: the address table is full"), 1);
    MessengerAddAddress(u"<one> \"more\" ()");
    EXPECT_EQ(MessengerAddressCount(), kMaxMessengerAddresses);
    EXPECT_EQ(reports.Count("MessengerAddAddress: the address table is full"), 2);
}

} // namespace
