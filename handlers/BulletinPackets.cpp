// The bulletin-board packet 0x71: the board window (subcommand 0), its message lines (1) and a
// whole message (2). Other subcommands are the client's own and do nothing here.
#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "handlers/HandlerSupport.h"
#include "handlers/TradePackets.h"
#include "net/PacketReader.h"
#include "windows/CBBGump.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kLeast = 4; // type, length, subcommand
constexpr uint8_t kOpenBoard = 0;
constexpr uint8_t kMessageLine = 1;
constexpr uint8_t kMessage = 2;

// A text with its length byte: up to its first zero, within the length.
std::string CountedText(PacketReader& r) {
    const size_t n = r.Byte();
    if (!r.Has(n)) {
        r.Skip(n); // fails the reader
        return std::string();
    }
    const char* at = reinterpret_cast<const char*>(r.Current());
    std::string out(at, strnlen(at, n));
    r.Skip(n);
    return out;
}

// The title has no length byte: it runs to its first zero or to the end of the packet. A board
// with a live window gets that window raised, and the title just read is then unused; otherwise a
// new window is made.
void OpenBoard(PacketReader& r) {
    const uint32_t serial = r.Long();
    if (!r.Ok()) {
        KVReport::warning("HandleBulletinBoardPacket: the board packet ends early.\n");
        return;
    }
    const char* at = reinterpret_cast<const char*>(r.Current());
    const std::string title(at, strnlen(at, r.Remaining()));
    CDynamicObj* board = CObjectManager::FindObject(serial);
    if (!board) {
        return;
    }
    bool raised = false;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (IsLiveGump(g) && g->IsBBGump() && g->pOwner == board) {
            g->BringToFront(false);
            raised = true;
            // Leaves the loop right after raising, so the walk does not go on through a list the
            // call may have reordered.
            break;
        }
    }
    if (!raised) {
        CGumpManager::AddGump(new CBBGump(board, title.c_str()), nullptr);
    }
}

// All fields are read before any is used, so a cut-off packet adds nothing. The line is also
// dropped without a warning if the board has no window, the message object is unknown, or the
// message is the board itself.
void MessageLine(PacketReader& r) {
    const uint32_t boardSerial = r.Long();
    const uint32_t messageSerial = r.Long();
    const uint32_t parentSerial = r.Long();
    const std::string author = CountedText(r);
    const std::string subject = CountedText(r);
    const std::string time = CountedText(r);
    if (!r.Ok()) {
        KVReport::warning("HandleBulletinBoardPacket: a message line ends early.\n");
        return;
    }
    CDynamicObj* board = CObjectManager::FindObject(boardSerial);
    CDynamicObj* message = CObjectManager::FindObject(messageSerial);
    // The container test comes before the window search, so an object of another kind is treated
    // as having no board window.
    CBBGump* window = board && board->IsContainer() ? FindBoardWindow(board) : nullptr;
    if (!window || !message || message == board) {
        return;
    }
    // A parent serial of 0 means no parent. An unknown parent also becomes null, and a message
    // naming itself as parent is passed on without one, so it is never its own parent.
    CDynamicObj* parent = parentSerial ? CObjectManager::FindObject(parentSerial) : nullptr;
    window->AddMessageLine(message, parent == message ? nullptr : parent, author, subject, time);
}

// The whole packet is read and checked before the window is made. The packet size serves only the
// warning text.
void Message(PacketReader& r, size_t packetSize) {
    r.Long(); // the board: not used
    const uint32_t messageSerial = r.Long();
    const std::string author = CountedText(r);
    const std::string subject = CountedText(r);
    const std::string time = CountedText(r);
    r.Short(); // the poster's body and hue: not shown
    r.Short();
    const size_t pictures = r.Byte();
    // Each picture entry takes 4 bytes and is passed over: a count of 3 skips 12. Without this the
    // body's line count would be read from the wrong place.
    r.Skip(pictures * 4);
    const size_t count = r.Byte();
    std::vector<std::string> body;
    // Stops at the first failed read instead of running through the rest of the claimed count.
    // Lines past the limit are read but not kept, so a short packet is noticed there too.
    for (size_t i = 0; i < count && r.Ok(); ++i) {
        std::string line = CountedText(r);
        if (body.size() < static_cast<size_t>(CBBMsgGump::kMaxReceivedLines)) {
            body.push_back(std::move(line));
        }
    }
    if (!r.Ok()) {
        KVReport::warning("HandleBulletinBoardPacket: a message of %zu bytes ends early.\n", packetSize);
        return;
    }
    if (count > static_cast<size_t>(CBBMsgGump::kMaxReceivedLines)) {
        KVReport::warning("HandleBulletinBoardPacket: a message of %zu lines keeps %d.\n", count,
                          CBBMsgGump::kMaxReceivedLines);
    }
    CDynamicObj* message = CObjectManager::FindObject(messageSerial);
    if (!message) {
        return; // the request stays in flight
    }
    BulletinBoardState& state = GetBulletinBoardState();
    // The parent is not in the packet; it comes from the state shared with the rest of the
    // bulletin board code, where it was noted for the request.
    auto* window = new CBBMsgGump(message, state.requestedParent, author, subject, time, false);
    for (const std::string& line : body) {
        window->AddBodyLine(line);
    }
    // The body is drawn once, after its last line is in and before the window joins the list.
    window->DrawBody();
    CGumpManager::AddGump(window, nullptr);
    // Reached only once the window exists; the early returns above leave the flag as it was.
    state.requestInFlight = false;
}

} // namespace

void HandleBulletinBoardPacket(PacketSpan packet) {
    // Guarantees only that the subcommand byte can be read; each function below checks the rest of
    // its own fields.
    if (!LongEnough(packet, kLeast, "HandleBulletinBoardPacket")) {
        return;
    }
    PacketReader r(packet);
    switch (r.Byte()) {
    case kOpenBoard:
        OpenBoard(r);
        break;
    case kMessageLine:
        MessageLine(r);
        break;
    case kMessage:
        Message(r, packet.size());
        break;
    default:
        break;
    }
}
