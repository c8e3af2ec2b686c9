/*
 * Parses the text the messenger link delivers into two sorted in-memory tables and gives the
 * windows access to them by index. A message list is split at its id lines, each header block
 * becomes one record, and bodies arrive later and are matched by id. Both tables are guarded by
 * storeLock, which is not recursive: the helpers ending in Locked and the two At functions expect
 * the caller to hold it, while the other table functions take it themselves. Commands to the link
 * and window hooks are held back until the lock is released.
 */
#include "chat/MessageStore.h"

#include "app/KVReport.h"
#include "chat/GMSCommands.h"
#include "chat/MailFormat.h"
#include "gump/HTMLDocument.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

// The From text of a new-address notice: an empty marker address.
constexpr std::u16string_view kNoticeMarker = u"\"0\"<0@0>(0)";
// Compared without regard to case, and it counts only together with the marker sender; an ordinary
// message with this subject is stored.
constexpr std::u16string_view kNoticeSubject = u"NEW_ADDRESS";
// Begins with the line break that ends the id line, so it matches only when the word is the whole
// second line.
constexpr std::u16string_view kDeadBody = u"\r\nDEAD\r\n";
// A line holding a single dot, which closes the body and is not part of it.
constexpr std::u16string_view kBodyEnd = u"\r\n.\r\n";

constexpr int64_t kSecondsPerYear = 31536000;

// Guards messages and addresses. Taking it twice on one thread is undefined for a std::mutex, so
// code that holds it must not call the functions that lock.
std::mutex storeLock;
// Kept in order of toName, then sortKey. Records are held by pointer, so inserting moves the
// pointers and not the records; erasing or clearing still ends a record's life.
std::vector<std::unique_ptr<MessengerMessage>> messages;
// Kept with special entries first, and by name and then description within each part.
std::vector<std::unique_ptr<MessengerAddress>> addresses;
MessengerStoreHooks storeHooks;

// Calling an empty std::function throws, and a hook stays empty until a window assigns it.
void CallHook(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

// One line of a text: from pos up to (not including) its LF, a CR before the LF dropped; next
// is the position after the LF (the text's size for the last line).
struct Line {
    std::u16string_view text;
    size_t next = 0;
};

// The position must not lie beyond the text, or substr throws. For "Ann\r\nBob" at 0 the line is
// "Ann" and next is 5. From any position inside the text next is larger than pos, which is what
// ends the loops built on it. The returned view points into the caller's text.
Line LineAt(std::u16string_view text, size_t pos) {
    const size_t lf = text.find(u'\n', pos);
    const size_t end = lf == std::u16string_view::npos ? text.size() : lf;
    std::u16string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == u'\r') {
        line.remove_suffix(1);
    }
    return {line, lf == std::u16string_view::npos ? text.size() : lf + 1};
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// None marks an ordinary line, while Bad marks one that starts like an id but cannot be used as
// one.
enum class Number { None, Good, Bad };

// The decimal number at the start of a text: None when it does not start with a digit, Bad
// when the number is not a positive 32-bit value.
Number LeadingNumber(std::u16string_view text, int32_t& value) {
    if (text.empty() || !IsDigit(text[0])) {
        return Number::None;
    }
    int64_t n = 0;
    for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i) {
        n = n * 10 + (text[i] - u'0');
        // Tested after every digit, so the 64-bit sum cannot overflow however long the number is:
        // 2147483647 passes and 2147483648 is Bad. Text after the digits is ignored, so "12abc"
        // gives 12.
        if (n > INT32_MAX) {
            return Number::Bad;
        }
    }
    if (n <= 0) {
        return Number::Bad;
    }
    value = static_cast<int32_t>(n);
    return Number::Good;
}

// One unit fewer than the field size, which counts a terminator: at most 255 units remain.
std::u16string Cut(std::u16string_view text) {
    return std::u16string(text.substr(0, kMessengerFieldUnits - 1));
}

std::u16string Delimited(std::u16string_view text, char16_t open) {
    return ExtractDelimitedText(text, open, kMessengerFieldUnits);
}

std::u16string Decimal(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The date line's text as the shown date and the sort key; false when it does not parse.
bool ReadDate(std::u16string_view text, std::u16string& shown, int64_t& key) {
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text) {
        // A unit that does not fit in a byte becomes a question mark, so it cannot turn into some
        // other, valid character by losing its high bits.
        narrow.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    }
    std::tm when{};
    // Zero means success. On failure shown and key are left as they were, and the caller clears
    // them.
    if (ParseHTMLDate(when, narrow) != 0) {
        return false;
    }
    // tm_year counts from 1900 and tm_mon from 0, so year 100, month 0 and day 5 read "1/5/00";
    // the added zero keeps the year at two digits.
    const int year = when.tm_year + 1900;
    const int shortYear = year % 100;
    std::string s = std::to_string(when.tm_mon + 1) + "/" + std::to_string(when.tm_mday) + "/" +
                    (shortYear < 10 ? "0" : "") + std::to_string(shortYear);
    shown.assign(s.begin(), s.end());
    // Kept in 64 bits: a 32-bit sum runs over for every year after 1968.
    key = when.tm_sec + 60 * when.tm_min + 3600 * when.tm_hour + 86400 * int64_t{when.tm_yday} +
          kSecondsPerYear * int64_t{when.tm_year};
    return true;
}

// Stops at the first record that sorts after the new one, so equal records keep their order of
// arrival: a key of 20 put into 10, 20, 30 lands at index 2. An empty toName sorts before all
// others, and names compare by code unit, so capitals come before small letters. The store lock
// must be held.
void InsertMessage(std::unique_ptr<MessengerMessage> record) {
    size_t at = 0;
    while (at < messages.size()) {
        const MessengerMessage& m = *messages[at];
        if (m.toName > record->toName || (m.toName == record->toName && m.sortKey > record->sortKey)) {
            break;
        }
        ++at;
    }
    messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
}

// The end is an offset within the block, so a caller walking a longer text adds the block's own
// start.
struct BlockResult {
    size_t end = 0;
    // The notice's id when the block was a new-address notice, 0 otherwise.
    int32_t noticeId = 0;
};

// Parses one header block with the store lock held.
BlockResult AddHeaderLocked(std::u16string_view block, int32_t messageId) {
    // Reporting the whole block as used moves the list loop to its end, which gives one log line
    // and not one for each remaining message.
    if (static_cast<int>(messages.size()) >= kMaxMessengerMessages) {
        KVReport::warning("MessengerAddMessageHeader: the message table is full; the rest of the list is "
                          "ignored.\n");
        return {block.size(), 0};
    }
    auto record = std::make_unique<MessengerMessage>();
    record->messageId = messageId;
    bool notice = false;
    bool dated = false;
    size_t pos = 0;
    while (pos < block.size()) {
        const Line line = LineAt(block, pos);
        int32_t ignored = 0;
        // A line starting with a positive number is the next message's id. The loop stops before
        // stepping over it, so the returned position points at that line and the caller reads it
        // again as an id.
        if (LeadingNumber(line.text, ignored) == Number::Good) {
            break;
        }
        const std::u16string_view text = line.text;
        if (MailPrefixNoCase(text, "To: ")) {
            const std::u16string_view rest = text.substr(4);
            record->toAddress = Delimited(rest, u'<');
            record->toName = Delimited(rest, u'"');
        } else if (MailPrefixNoCase(text, "From: ")) {
            const std::u16string_view rest = text.substr(6);
            record->fromAddress = Delimited(rest, u'<');
            record->fromName = Delimited(rest, u'"');
            // The marker has to stand right at the start of the sender text and match exactly.
            notice = rest.substr(0, kNoticeMarker.size()) == kNoticeMarker;
        } else if (MailPrefixNoCase(text, "Date: ")) {
            dated = ReadDate(text.substr(6), record->dateText, record->sortKey);
            if (!dated) {
                KVReport::warning("MessengerAddMessageHeader: message %d has a date that does not parse.\n",
                                  messageId);
                // ReadDate leaves its outputs alone on failure, so values from an earlier Date
                // line of the same block are wiped here. Key 0 puts the message ahead of those for
                // the same toName with dates after 1900.
                record->dateText.clear();
                record->sortKey = 0;
            }
        } else if (MailPrefixNoCase(text, "Subject: ")) {
            record->subject = Cut(text.substr(9));
        } else if (MailPrefixNoCase(text, "Read: ")) {
            const std::u16string_view rest = text.substr(6);
            // One digit is read, so "12" counts as 1. Without a digit the flag keeps its default
            // of 0, unread.
            if (!rest.empty() && IsDigit(rest[0])) {
                record->readFlag = rest[0] - u'0';
            } else {
                KVReport::warning("MessengerAddMessageHeader: message %d has a read mark that does not "
                                  "parse.\n",
                                  messageId);
            }
        }
        pos = line.next;
    }
    // A notice is not stored. Its id goes back to the caller, which sends the delete command once
    // the lock is free; since 0 means no notice, ids must not be 0.
    if (notice && HtmlEqualNoCase(record->subject, kNoticeSubject)) {
        messengerAddressListWanted = true;
        return {pos, messageId};
    }
    InsertMessage(std::move(record));
    return {pos, 0};
}

// False (with a log line) when the table is full and the address was dropped.
bool AddAddressLocked(std::u16string_view line) {
    if (static_cast<int>(addresses.size()) >= kMaxMessengerAddresses) {
        KVReport::warning("MessengerAddAddress: the address table is full; the address is dropped.\n");
        return false;
    }
    auto record = std::make_unique<MessengerAddress>();
    record->address = Delimited(line, u'<');
    record->name = Delimited(line, u'"');
    record->description = Delimited(line, u'(');
    // Tests the first unit's code, so a description starting with a control character of 1 to 5
    // makes the entry special, and one starting with a letter does not.
    record->special = !record->description.empty() && record->description[0] <= 5;
    size_t at = 0;
    while (at < addresses.size()) {
        const MessengerAddress& a = *addresses[at];
        // Where the two differ in kind, a special record stops in front of the first ordinary one,
        // and an ordinary record walks on past the special ones. Names and descriptions are
        // compared only within the same kind.
        if (a.special != record->special) {
            if (record->special) {
                break;
            }
        } else if (a.name > record->name || (a.name == record->name && a.description > record->description)) {
            break;
        }
        ++at;
    }
    addresses.insert(addresses.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
    return true;
}

} // namespace

int messengerStoreState = kMessengerNotAvailable;
int messengerSession = -1;
bool messengerAddressListWanted = false;

void InitMessengerLock() {
    // A std::mutex is ready from static initialisation on: nothing to create.
}

std::mutex& MessengerStoreLock() {
    return storeLock;
}

MessengerStoreHooks& GetMessengerStoreHooks() {
    return storeHooks;
}

// Adds to the table without emptying it; a caller that wants a fresh list calls
// MessengerResetMessages first. Ids of notices are collected under the lock and acted on after it.
void MessengerAddMessageHeaders(std::u16string_view list) {
    std::vector<int32_t> notices;
    {
        std::lock_guard<std::mutex> hold(storeLock);
        // Cleared for each list, so a notice from an earlier one does not ask for the addresses
        // again.
        messengerAddressListWanted = false;
        size_t pos = 0;
        while (pos < list.size()) {
            const Line line = LineAt(list, pos);
            int32_t id = 0;
            const Number n = LeadingNumber(line.text, id);
            if (n == Number::Good) {
                const BlockResult r = AddHeaderLocked(list.substr(line.next), id);
                if (r.noticeId != 0) {
                    notices.push_back(r.noticeId);
                }
                // Both offsets count from different starts: with the id line ending at 4 and a
                // block end of 40, the next id line is at 44.
                pos = line.next + r.end;
                continue;
            }
            // After a refused id its header lines do not start with a digit, so they are passed
            // over one by one until the next usable id.
            if (n == Number::Bad) {
                KVReport::warning(
                    "MessengerAddMessageHeaders: a message id that does not parse is refused.\n");
            }
            pos = line.next;
        }
    }
    // The lock's scope has ended here, so a hook that reads the store can take the lock without
    // blocking on this thread.
    for (int32_t id : notices) {
        SendGMSCommand(kGMSDeleteMessage, Decimal(id));
    }
    CallHook(storeHooks.redrawMessageList);
    if (messengerAddressListWanted) {
        SendGMSCommand(kGMSAskAddresses, u"");
    }
}

// Handles a single block: unlike the list version it neither clears messengerAddressListWanted nor
// redraws nor asks for the addresses, which is left to the caller.
size_t MessengerAddMessageHeader(std::u16string_view block, int32_t messageId) {
    BlockResult r;
    {
        std::lock_guard<std::mutex> hold(storeLock);
        r = AddHeaderLocked(block, messageId);
    }
    if (r.noticeId != 0) {
        SendGMSCommand(kGMSDeleteMessage, Decimal(r.noticeId));
    }
    return r.end;
}

int MessengerSetMessageBody(std::u16string_view text) {
    int32_t id = 0;
    if (LeadingNumber(text, id) != Number::Good) {
        KVReport::warning("MessengerSetMessageBody: a message id that does not parse is refused.\n");
        return -1;
    }
    // The dead mark has to follow the id line directly, as in "57\r\nDEAD\r\n"; the same word
    // further down is ordinary body text.
    const size_t lineEnd = text.find(u"\r\n");
    const bool dead =
        lineEnd != std::u16string_view::npos && text.substr(lineEnd, kDeadBody.size()) == kDeadBody;
    // The body starts after the first empty line. Without one it is empty, yet the message still
    // counts as loaded.
    const size_t blank = text.find(u"\r\n\r\n");
    std::u16string_view body =
        blank == std::u16string_view::npos ? std::u16string_view{} : text.substr(blank + 4);
    // Removes one closing dot line from the end, so "Hi\r\n.\r\n" becomes "Hi"; a dot line in the
    // middle stays.
    if (body.size() >= kBodyEnd.size() && body.substr(body.size() - kBodyEnd.size()) == kBodyEnd) {
        body.remove_suffix(kBodyEnd.size());
    }
    {
        std::lock_guard<std::mutex> hold(storeLock);
        // Searched here and not through MessengerFindMessage, which would take the lock a second
        // time.
        size_t at = 0;
        while (at < messages.size() && messages[at]->messageId != id) {
            ++at;
        }
        if (at == messages.size()) {
            KVReport::warning("MessengerSetMessageBody: no message %d is stored.\n", id);
            return -1;
        }
        // A new body replaces and frees the old one. For a dead message the record stays as it is,
        // and leaving this scope releases the lock before the command is sent.
        if (!dead) {
            messages[at]->body = std::make_unique<std::u16string>(body);
            messages[at]->bodyLoaded = true;
            return static_cast<int>(at);
        }
    }
    // The message is gone on the other side: ask for a fresh list.
    SendGMSCommand(kGMSAskMessages, u"");
    return -1;
}

// Changes the local table only: no command goes to the link and nothing is redrawn. Later messages
// move down by one, so indexes kept elsewhere need adjusting.
void MessengerDeleteMessage(int index) {
    std::lock_guard<std::mutex> hold(storeLock);
    if (index < 0 || index >= static_cast<int>(messages.size())) {
        return;
    }
    messages.erase(messages.begin() + index);
}

// Leaves the link state alone, unlike MessengerResetMessages.
void MessengerClearMessages() {
    std::lock_guard<std::mutex> hold(storeLock);
    messages.clear();
}

void MessengerResetMessages() {
    // Makes the message list show its processing line while the table is empty, and not the text
    // for an empty mailbox.
    messengerStoreState = kMessengerProcessing;
    std::lock_guard<std::mutex> hold(storeLock);
    messages.clear();
}

int MessengerCountUnread() {
    std::lock_guard<std::mutex> hold(storeLock);
    int unread = 0;
    for (const auto& m : messages) {
        unread += m->readFlag == 0 ? 1 : 0;
    }
    return unread;
}

void MessengerRefreshWindows() {
    CallHook(storeHooks.refreshWindows);
}

int MessengerMessageCount() {
    std::lock_guard<std::mutex> hold(storeLock);
    return static_cast<int>(messages.size());
}

// Takes no lock, because the list box calls it in a loop while holding it. The pointer is good
// until the record is erased or the table cleared.
MessengerMessage* MessengerMessageAt(int index) {
    if (index < 0 || index >= static_cast<int>(messages.size())) {
        return nullptr;
    }
    return messages[static_cast<size_t>(index)].get();
}

// The lock is released on return, so the index holds only until the table next changes.
int MessengerFindMessage(int32_t messageId) {
    std::lock_guard<std::mutex> hold(storeLock);
    for (size_t i = 0; i < messages.size(); ++i) {
        if (messages[i]->messageId == messageId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Adds to the entries already there. Empty lines are skipped, and the hook runs after the lock's
// scope so that a redraw can read the table.
void MessengerAddAddresses(std::u16string_view list) {
    {
        std::lock_guard<std::mutex> hold(storeLock);
        size_t pos = 0;
        while (pos < list.size()) {
            const Line line = LineAt(list, pos);
            if (!line.text.empty() && line.text[0] == u'.') {
                break;
            }
            // A full table ends the list: the rest is not looked at (one log line, not one per line).
            if (!line.text.empty() && !AddAddressLocked(line.text)) {
                break;
            }
            pos = line.next;
        }
    }
    CallHook(storeHooks.redrawAddressLists);
}

// Unlike the list version it does not redraw, and a dropped address shows up only in the log.
void MessengerAddAddress(std::u16string_view line) {
    std::lock_guard<std::mutex> hold(storeLock);
    AddAddressLocked(line);
}

void MessengerDeleteAddress(int index) {
    std::lock_guard<std::mutex> hold(storeLock);
    if (index < 0 || index >= static_cast<int>(addresses.size())) {
        return;
    }
    addresses.erase(addresses.begin() + index);
}

void MessengerClearAddresses() {
    std::lock_guard<std::mutex> hold(storeLock);
    addresses.clear();
}

// Has the same effect as MessengerClearAddresses; the link state describes the message list and is
// not touched here.
void MessengerResetAddresses() {
    std::lock_guard<std::mutex> hold(storeLock);
    addresses.clear();
}

int MessengerAddressCount() {
    std::lock_guard<std::mutex> hold(storeLock);
    return static_cast<int>(addresses.size());
}

// Same rule as MessengerMessageAt: the caller holds the lock, as taking it here would block
// callers that walk the table.
MessengerAddress* MessengerAddressAt(int index) {
    if (index < 0 || index >= static_cast<int>(addresses.size())) {
        return nullptr;
    }
    return addresses[static_cast<size_t>(index)].get();
}

void ResetMessengerStoreForTests() {
    {
        std::lock_guard<std::mutex> hold(storeLock);
        messages.clear();
        addresses.clear();
    }
    messengerStoreState = kMessengerNotAvailable;
    messengerSession = -1;
    messengerAddressListWanted = false;
    // Assigns into the existing object, so references from GetMessengerStoreHooks stay valid and
    // see empty hooks.
    storeHooks = MessengerStoreHooks{};
}
