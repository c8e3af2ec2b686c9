#pragma once
// The messenger's message store: in memory only, what the messenger link has delivered. The
// headers of the player's messages, the bodies fetched so far and the address book, filled from
// the link's message list, message body and address list lines, read and changed by the
// messenger windows by index. Nothing of it is written to disk.
//
// Records are referred to by their index in their table; indexes shift when a record before
// them is removed. Every table operation takes the store lock; a caller that keeps a record
// pointer from MessengerMessageAt or MessengerAddressAt holds MessengerStoreLock() meanwhile.
// The lock is not recursive: the hooks below are called with it released.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Each text field holds at most this many units, its terminator included (255 characters).
inline constexpr size_t kMessengerFieldUnits = 256;
// The tables have 2000 slots; at most 1999 records of each kind are stored.
inline constexpr int kMessengerTableSlots = 2000;
inline constexpr int kMaxMessengerMessages = kMessengerTableSlots - 1;
inline constexpr int kMaxMessengerAddresses = kMessengerTableSlots - 1;

// One message ("greeting card").
struct MessengerMessage {
    std::u16string toName;
    std::u16string toAddress;
    std::u16string fromName;
    std::u16string fromAddress;
    std::u16string subject;
    // The date as shown: month/day/two-digit year ("1/5/00"); empty when the date did not parse.
    std::u16string dateText;
    // Seconds + 60 x minutes + 3600 x hours + 86400 x day of the year + 31536000 x (year - 1900).
    int64_t sortKey = 0;
    int32_t messageId = 0;
    bool bodyLoaded = false;
    // Null until a body arrives.
    std::unique_ptr<std::u16string> body;
    // 0 unread, otherwise read.
    int32_t readFlag = 0;
};

// One entry of the address book.
struct MessengerAddress {
    std::u16string address;
    std::u16string name;
    std::u16string description;
    // The description is not empty and its first character code is 5 or below: listed first,
    // description not shown, not editable or deletable, mail to it carries the account name.
    bool special = false;
};

// The link state the Messages window shows.
enum MessengerLinkState : int {
    kMessengerNotAvailable = 0,
    kMessengerWaiting = 1,
    kMessengerListReceived = 2,
    kMessengerProcessing = 3,
};
// The link state (a MessengerLinkState); set to 0 whenever the link is lost.
extern int messengerStoreState;
// The messenger session value: -1 while there is none; the link reconnects only while it is 0
// or more.
extern int messengerSession;
// Set while a message list is parsed when a new-address notice was met.
extern bool messengerAddressListWanted;

// Creates the store lock (it exists before anything runs; calling this again does nothing).
void InitMessengerLock();
// The store lock, for callers that walk the tables themselves (the list controls' row building).
std::mutex& MessengerStoreLock();

// --- Messages ---
// Parses a message list (the text after "/s"), then redraws the Messages window's list; when a
// new-address notice was met, asks the link for the address list.
void MessengerAddMessageHeaders(std::u16string_view list);
// Parses one header block (the text after the id line) and inserts the record; returns the
// position after the parsed block (the text's size when the table is full: the rest is ignored).
size_t MessengerAddMessageHeader(std::u16string_view block, int32_t messageId);
// Stores a body (the text after "/r"): the index of the message, or -1.
int MessengerSetMessageBody(std::u16string_view text);
// Frees the body and the record and closes the gap; nothing for an index outside 0..count-1.
void MessengerDeleteMessage(int index);
// Frees every message; count 0 (the full reset to the main menu).
void MessengerClearMessages();
// Link state := processing, then empties the message table (before a new list, desktop save).
void MessengerResetMessages();
// The number of stored messages whose read flag is 0.
int MessengerCountUnread();
// Redraws the paperdolls' mail icons and the headers of the messenger windows.
void MessengerRefreshWindows();
int MessengerMessageCount();
// The record at an index, null outside 0..count-1 (hold the store lock while using it).
MessengerMessage* MessengerMessageAt(int index);
// The index of the message with an id, -1 when none.
int MessengerFindMessage(int32_t messageId);

// --- Addresses ---
// One address per line, up to a line starting with "." or the end; then redraws the address
// lists of the open address book and address picker.
void MessengerAddAddresses(std::u16string_view list);
// Parses one address line and inserts it; nothing when the table is full.
void MessengerAddAddress(std::u16string_view line);
// Frees the record and closes the gap; nothing for an index outside 0..count-1.
void MessengerDeleteAddress(int index);
// Frees every address; count 0 (the full reset to the main menu).
void MessengerClearAddresses();
// Empties the address table (before a new list, desktop save).
void MessengerResetAddresses();
int MessengerAddressCount();
// The record at an index, null outside 0..count-1 (hold the store lock while using it).
MessengerAddress* MessengerAddressAt(int index);

// What the windows above the store do when it changes; the messenger windows assign them. Each
// is called with the store lock released.
struct MessengerStoreHooks {
    // MessengerRefreshWindows: the paperdolls' mail icons and the messenger windows' headers.
    std::function<void()> refreshWindows;
    // The Messages window's list, when it is open.
    std::function<void()> redrawMessageList;
    // The address lists of the open address book and address picker.
    std::function<void()> redrawAddressLists;
};
MessengerStoreHooks& GetMessengerStoreHooks();

// Tests: empty tables, link state 0, no session, no hooks.
void ResetMessengerStoreForTests();
