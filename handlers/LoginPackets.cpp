/*
 * Carries the player through login as the server answers: refusal, server choice, relay to the
 * game server, character selection and errors. A handler reads the fixed part of its packet and
 * passes Refuse before it touches windows or LoginFlow. LoginFlow carries what one step leaves for
 * the next: the servers, the starting places, the character slots and the gumps on screen. Its
 * gameConnection flag, set by the relay, decides how the character select packet is taken. Stored
 * gumps may have been closed in the meantime, so they are checked with IsLiveGump before use.
 */
#include "handlers/LoginPackets.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/HWProfile.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "net/BuilderText.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/LoginConnect.h"
#include "net/PacketReader.h"
#include "screens/LoginFlow.h"
#include "screens/ServerChoiceList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// 0x82 reasons.
constexpr uint8_t kDeniedBadPassword = 0;
constexpr uint8_t kDeniedInUse = 1;
constexpr uint8_t kDeniedBlocked = 2;
constexpr uint8_t kDeniedCredentials = 3;
constexpr uint8_t kDeniedQuiet = 254;
constexpr const char* kDeniedBadPasswordText =
    "Either the Account Name or Password you provided were incorrect.  If this is a new account your "
    "account may not be active yet.  Please try again shortly.";
constexpr const char* kDeniedInUseText = "Someone is already using this account.";
constexpr const char* kDeniedBlockedStart = "Your account has been blocked. Please visit ";
constexpr const char* kDeniedBlockedEnd = " for information on reactivating your account.";
constexpr const char* kDeniedCredentialsText =
    "Your account credentials are invalid. Check your user ID and password and try again.";
constexpr const char* kDeniedOtherText =
    "There is some problem communicating with Quellbrook. Please restart Korvane and try again.";

// 0xA8 and 0x81.
constexpr size_t kServerRowBytes = 40;
constexpr size_t kServerNameBytes = 32;
// One index byte and the 16-byte name.
constexpr size_t kOldServerRowBytes = 17;
constexpr size_t kOldServerNameBytes = 16;
constexpr size_t kServerNameKept = 15;
constexpr int8_t kStatusCharacterTwo = 50; // the time-zone byte '2': never moved forward
constexpr int kHoursPerDay = 24;
constexpr const char* kUnknownServerText = "Unknown Server";
constexpr int kPrivateServerHue = 995;
constexpr const char* kServersDownText =
    "The Korvane servers are currently down.  Please try again in a few moments.";
constexpr int kOldListX = 100;
constexpr int kOldListY = 100;
constexpr int kOldListSize = 100;

// 0x8C.
constexpr int kRelayAttempts = 3;
// Type byte, four-byte key and two 30-byte texts: 1 + 4 + 30 + 30.
constexpr size_t kGameLoginLength = 65;
constexpr size_t kLoginTextWidth = 30;
constexpr const char* kServerFullText =
    "The server you have selected is full, sorry for the inconvenience.  Please use another server or "
    "try again later.";
constexpr const char* kConnectingTitle = "Connecting...";
constexpr const char* kAttachFailedText =
    "The client could not attach to the game server. It must have been taken down, please wait a few "
    "minutes and try again.";

// 0xA9, 0x86 and 0x81.
constexpr size_t kSlotBytes = 30;
// One byte less than the field, so a field filled without a zero byte loses its last character.
constexpr size_t kSlotKept = 29;
constexpr size_t kPlaceNameBytes = 31;
constexpr size_t kPlaceNameKept = 30;

// 0x85.
constexpr const char* kDeleteRefusedTexts[] = {
    "That character password is invalid.",
    "That character does not exist.",
    "That character is being played right now.",
    "That character is not old enough to delete. The character must be 7 days old before it can be deleted.",
    "That character is currently queued for backup and cannot be deleted.",
};
constexpr const char* kDeleteRefusedOtherText = "Couldn't carry out your request.";

// 0x53.
constexpr const char* kErrorNoCharacterText =
    "This character does not exist anymore.  You will have to recreate it.";
constexpr const char* kErrorNoCharacterClosingText = "Character does not exist.\n Closing...";
constexpr const char* kErrorBadPasswordText = "Incorrect password.";
constexpr const char* kErrorBadPasswordClosingText = "You entered an incorrect password.  Closing...";
constexpr const char* kErrorCharacterExistsText = "This character already exists.\nPlaying...";
constexpr const char* kErrorOtherOnlineText =
    "Another character from this account is currently online in this world.  You must either log in as "
    "that character or wait for it to time out.";
constexpr const char* kErrorSyncText =
    "An error has occurred in the synchronization between the login servers and this world.  Please close "
    "your client and try again.";
constexpr const char* kErrorIdleText =
    "You have been idle for too long.  If you do not do anything in the next minute, you will be logged out.";

// A fixed-width NUL-padded text field, cut to keep characters.
std::string ReadFixedText(PacketReader& r, size_t width, size_t keep) {
    // The reader must end up exactly width bytes further on. For "Bob" in 30 bytes the zero is met
    // at i = 3 and the remaining 26 are skipped.
    std::string text;
    for (size_t i = 0; i < width; ++i) {
        const char c = static_cast<char>(r.Byte());
        if (c == '\0') {
            r.Skip(width - i - 1);
            break;
        }
        text.push_back(c);
    }
    // The cut comes after the reading, so a long text loses characters without shifting the next
    // field.
    if (text.size() > keep) {
        text.resize(keep);
    }
    return text;
}

// Clears the stored pointer before deleting, so code run by the destructor finds null there
// instead of a dying gump. A gump that is no longer live is only forgotten, not deleted a second
// time.
void DeleteGump(CGump*& gump) {
    CGump* g = gump;
    gump = nullptr;
    if (g && IsLiveGump(g)) {
        delete g;
    }
}

// Stored gump pointers go through here before use; one whose gump is gone counts as none.
CGump* LiveOrNull(CGump* gump) {
    return gump && IsLiveGump(gump) ? gump : nullptr;
}

// The lost-connection handling is disarmed and the connection closed: the road stops here until
// the player acts, instead of reconnecting and sending the password again.
void DisarmAndClose() {
    loginConnected = false;
    if (pClientSock) {
        pClientSock->Close();
    }
}

// Both packets that list servers end here when their count is zero. The old waiting gump goes
// first, because the message is itself shown as a waiting gump.
void ShowServersDown() {
    DeleteLoginWaitingGump();
    SetAccountPanelVisible(false);
    OpenLoginWaitingGump(kServersDownText, AccountPanel(), false, true, false);
    DisarmAndClose();
}

// LoginFlow, the settings and the saved configuration must agree on the key, so they are written
// together; the configuration takes it as decimal text.
void KeepLoginKey(uint8_t key) {
    LoginFlow.nextLoginKey = key;
    settings.NextLoginKey = key;
    const std::string text = std::to_string(key);
    saveConfigDirective(static_cast<int>(ConfigKey::NextLoginKey), text.c_str());
}

// A bias of 5 gives zone -5.
int LocalTimeZoneHours() {
    // The bias is UTC minus local time, so the local zone is its negative.
    return -timeZoneBiasHours;
}

// Hours between two zones around the clock, from 0 to 12. Server zone 11 and local zone -10 differ
// by 21, but the shorter way round is min(21, 3) = 3.
int TimeZoneDistance(int serverZone) {
    int d = std::abs(serverZone - LocalTimeZoneHours()) % kHoursPerDay;
    return std::min(d, kHoursPerDay - d);
}

// The best remaining server for each position in turn; servers whose status byte is '2' are never
// chosen (only when skipStatusTwo), ties keep the earlier server.
void SortServers(std::vector<ServerTableEntry>& servers, bool skipStatusTwo) {
    // Selection sort by swapping. Take distances 5, 2 and 3, where the second server has status
    // '2': the first pass swaps 5 with 3, the second swaps the status '2' server with 5, and the
    // order becomes 3, 5, 2.
    for (size_t i = 0; i + 1 < servers.size(); ++i) {
        // The size stands for "none found yet". It is still there after the scan when only status
        // '2' servers remain, and those then stay where they are.
        size_t best = servers.size();
        for (size_t j = i; j < servers.size(); ++j) {
            if (skipStatusTwo && servers[j].timeZone == kStatusCharacterTwo) {
                continue;
            }
            if (best == servers.size() || servers[j].timeZoneDistance < servers[best].timeZoneDistance) {
                best = j;
            }
        }
        if (best != servers.size() && best != i) {
            std::swap(servers[i], servers[best]);
        }
    }
}

void FillListEntries(std::vector<ServerTableEntry>& servers) {
    for (ServerTableEntry& s : servers) {
        const uint8_t low = static_cast<uint8_t>(s.index & 0xFF);
        // A server without a name still gets a row, under the unknown-server text and its own
        // index.
        if (!s.hasName) {
            s.entryId = s.index;
            s.entryText = kUnknownServerText;
            s.entryHue = 0;
        } else if (low & 0x80) {
            // Low bytes 0x80 to 0xFF count down from 128 to 1, so an index of 0xFE is listed as 2.
            s.entryId = 256 - low;
            s.entryText = s.name;
            s.entryHue = kPrivateServerHue;
        } else {
            s.entryId = s.index;
            s.entryText = s.name;
            s.entryHue = 0;
        }
    }
}

void OpenShardChoice() {
    LoginFlowHooks& hooks = GetLoginFlowHooks();
    if (hooks.openShardChoice) {
        // The gump is remembered so that HandleLoginDeniedPacket can hide it and
        // HandleErrorCodePacket can delete it.
        LoginFlow.shardChoice = hooks.openShardChoice();
    } else {
        OpenServerChoiceListStandIn();
    }
}

// The five character slots of a character list, as read; kept only once the packet is accepted,
// so a dropped or ignored list leaves the names and passwords of the selection on screen.
struct CharacterSlots {
    std::array<std::string, LoginFlowState::kSlotCount> names;
    std::array<std::string, LoginFlowState::kSlotCount> passwords;
};

// Each slot is a 30-byte name followed by a 30-byte password, so five slots take 300 bytes.
// Nothing is checked here; the caller asks Refuse once its reading is done.
CharacterSlots ReadCharacterSlots(PacketReader& r) {
    CharacterSlots slots;
    for (size_t slot = 0; slot < LoginFlowState::kSlotCount; ++slot) {
        slots.names[slot] = ReadFixedText(r, kSlotBytes, kSlotKept);
        slots.passwords[slot] = ReadFixedText(r, kSlotBytes, kSlotKept);
    }
    return slots;
}

// Replaces both arrays together, so the name and password of a slot stay paired.
void KeepCharacterSlots(CharacterSlots&& slots) {
    LoginFlow.characterNames = std::move(slots.names);
    LoginFlow.characterPasswords = std::move(slots.passwords);
}

// Opens the selection with the kept characters, or starts character creation without any.
void ShowCharacterSelection() {
    LoginFlowHooks& hooks = GetLoginFlowHooks();
    int listed = 0;
    // The slots must be kept before this point, since the hook is handed no names. Without a hook
    // listed stays 0, which leads to character creation below.
    CGump* list = hooks.makeCharacterList ? hooks.makeCharacterList(listed) : nullptr;
    DeleteGump(LoginFlow.characterList);
    LoginFlow.characterList = list;
    DeleteLoginWaitingGump();
    SetAccountPanelVisible(false);
    if (listed > 0) {
        if (list && hooks.showCharacterList) {
            hooks.showCharacterList(list);
        }
    } else if (hooks.startNewCharacter) {
        hooks.startNewCharacter();
    }
}

// Returns true when the packet must be dropped. Handlers read first and ask afterwards, so one
// call covers all the reads before it and relies on the reader remembering a failed one. Rows
// announced by a count are checked separately with Has.
bool Refuse(const char* handler, const PacketReader& r, ConstPacketSpan packet) {
    if (r.Ok()) {
        return false;
    }
    KVReport::warning("%s: packet of %u bytes is too short; dropped.\n", handler,
                      static_cast<unsigned>(packet.size()));
    return true;
}

} // namespace

void HandleLoginDeniedPacket(PacketSpan packet) {
    PacketReader r(packet);
    const uint8_t reason = r.Byte();
    if (Refuse("HandleLoginDeniedPacket", r, packet)) {
        return;
    }
    DeleteLoginWaitingGump();
    // The quiet refusal shows no message: the shard choice is hidden, not deleted, and the account
    // panel comes back.
    if (reason == kDeniedQuiet) {
        if (CGump* shard = LiveOrNull(LoginFlow.shardChoice)) {
            shard->visible = 0;
        }
        SetAccountPanelVisible(true);
        return;
    }
    std::string text;
    // When set, the message leads back to the main menu; the bad-password text and the catch-all
    // text ask for it.
    bool reset = false;
    switch (reason) {
    case kDeniedBadPassword:
        text = kDeniedBadPasswordText;
        reset = true;
        break;
    case kDeniedInUse:
        text = kDeniedInUseText;
        break;
    case kDeniedBlocked:
        text = std::string(kDeniedBlockedStart) + GetLoginWebPages().accountPage + kDeniedBlockedEnd;
        break;
    case kDeniedCredentials:
        text = kDeniedCredentialsText;
        break;
    // Reasons outside 0 to 3 land here, except 254, which has already returned.
    default:
        text = kDeniedOtherText;
        reset = true;
        break;
    }
    OpenLoginMessage(text.c_str(), AccountPanel(), reset);
    SetAccountPanelVisible(true);
}

void HandleServerListPacket(PacketSpan packet) {
    PacketReader r(packet);
    const uint8_t key = r.Byte();
    const uint16_t count = r.Short();
    if (Refuse("HandleServerListPacket", r, packet)) {
        return;
    }
    // The whole table is checked before anything is changed or allocated: 3 servers need 120
    // bytes. After this the row reads below cannot run short.
    if (!r.Has(static_cast<size_t>(count) * kServerRowBytes)) {
        KVReport::warning("HandleServerListPacket: %u servers do not fit in %u bytes; dropped.\n", count,
                          static_cast<unsigned>(packet.size()));
        return;
    }
    // 1-3. The hardware profile, the title and the login key.
    SendHardwareProfileIfChanged();
    SetLoginWindowTitle();
    KeepLoginKey(key);
    // 4. No servers.
    if (count == 0) {
        // This closes the connection, so the hardware profile has to be sent before it.
        ShowServersDown();
        return;
    }
    // 5. The server table.
    std::vector<ServerTableEntry> servers(count);
    // A row is 2 + 32 + 1 + 1 + 4 = 40 bytes. packetRow records the place in the packet, which the
    // sorting below would otherwise lose.
    for (ServerTableEntry& s : servers) {
        s.packetRow = static_cast<int>(&s - servers.data());
        s.index = r.Short();
        s.name = ReadFixedText(r, kServerNameBytes, kServerNameKept);
        s.hasName = !s.name.empty();
        const uint8_t full = r.Byte();
        const int8_t zone = r.I8();
        const uint32_t address = r.Long();
        // A nameless row keeps the defaults for these three, but its bytes are read all the same
        // so that the next row lines up.
        if (s.hasName) {
            s.percentFull = full;
            s.timeZone = zone;
            s.address = address;
        }
    }
    // 6. The windows of the step before.
    DeleteLoginWaitingGump();
    DeleteGump(LoginFlow.characterList);
    SetAccountPanelVisible(false);
    // 7-8. Nearest time zones first.
    for (ServerTableEntry& s : servers) {
        s.timeZoneDistance = TimeZoneDistance(s.timeZone);
    }
    // Compares the distances, so the whole table must have them by now.
    SortServers(servers, true);
    // 9. The shard choice.
    FillListEntries(servers);
    LoginFlow.servers = std::move(servers);
    OpenShardChoice();
}

void HandleServerRelayPacket(PacketSpan packet) {
    PacketReader r(packet);
    const uint32_t address = r.Long();
    const uint16_t port = r.Short();
    const uint32_t key = r.Long();
    if (Refuse("HandleServerRelayPacket", r, packet)) {
        return;
    }
    // 1. The key seeds the next connection.
    loginSeed = key;
    // 2. A full server.
    if (address == 0) {
        DeleteLoginWaitingGump();
        OpenLoginWaitingGump(kServerFullText, AccountPanel(), false, true, false);
        // With the flag at zero, a later character select packet is taken as one from the login
        // stage.
        LoginFlow.gameConnection = 0;
        DisarmAndClose();
        return;
    }
    // 3-4. The game server: the connection is kept only when it already leads there.
    SetWindowTitleText(kConnectingTitle);
    const bool samePeer = pClientSock && pClientSock->IsOpen() && pClientSock->peerAddress == address &&
                          pClientSock->peerPort == port;
    if (!samePeer) {
        // The new socket connects before the old one is given up, so pClientSock goes on pointing
        // to the login connection during the attempts, three at the most.
        auto* next = new CClientSock();
        bool connected = false;
        for (int attempt = 0; attempt < kRelayAttempts && !connected; ++attempt) {
            connected = next->Connect(address, port) == 1;
        }
        if (!connected) {
            // This socket was never installed as pClientSock, so it can be deleted directly.
            delete next;
            DeleteLoginWaitingGump();
            OpenLoginMessage(kAttachFailedText, AccountPanel(), true);
            // The socket whose input is being split is retired, never deleted under the splitter.
            ReplaceClientSock(new CClientSock());
            // The session has its own pointer to the connection and would otherwise go on using
            // the retired socket.
            if (pLoginSession) {
                pLoginSession->connection = pClientSock;
            }
            // Disarms the lost-connection handling as DisarmAndClose does, so the unconnected
            // socket does not start a reconnect.
            loginConnected = false;
            LoginFlow.gameConnection = 0;
            LoginFlow.atMainMenu = 1;
            return;
        }
        // The login connection is retired; it goes once its own input has been handled.
        ReplaceClientSock(next);
        if (pLoginSession) {
            pLoginSession->connection = next;
        }
        next->loginScramblerBypass = 1;
        next->gameMode = 1;
    }
    // 5-7. The game login, which leaves with the game cipher.
    pClientSock->loginScramblerBypass = 1;
    uint8_t login[kGameLoginLength] = {};
    PacketStart(login, 0x91);
    // The key from the relay goes back to the server, followed by the account name and the
    // password, each in a 30-byte field.
    PacketAddLong(login, key);
    PacketAddFixedText(login, settings.AcctID, kLoginTextWidth);
    PacketAddFixedText(login, LoginFlow.AccountPasswordBuffer.data(), kLoginTextWidth);
    pClientSock->SendPacket(login);
    // From here on HandleCharacterSelectPacket takes its packet as the game server's character
    // list.
    LoginFlow.gameConnection = 1;
    pClientSock->gameMode = 1;
}

void HandleCharacterListPacket(PacketSpan packet) {
    PacketReader r(packet);
    r.Byte(); // the number of characters; the five slots say it
    CharacterSlots slots = ReadCharacterSlots(r);
    const uint8_t placeCount = r.Byte();
    if (Refuse("HandleCharacterListPacket", r, packet)) {
        return;
    }
    // A starting place takes 1 + 2 * 31 = 63 bytes, so nine of them need 567.
    if (!r.Has(static_cast<size_t>(placeCount) * (1 + 2 * kPlaceNameBytes))) {
        KVReport::warning("HandleCharacterListPacket: %u starting places do not fit in %u bytes; dropped.\n",
                          placeCount, static_cast<unsigned>(packet.size()));
        return;
    }
    KeepCharacterSlots(std::move(slots));
    SetLoginWindowTitle();
    LoginFlow.startingPlaces.clear();
    for (int i = 0; i < placeCount; ++i) {
        StartingPlace place;
        place.index = static_cast<int8_t>(r.Byte());
        const std::string city = ReadFixedText(r, kPlaceNameBytes, kPlaceNameKept);
        const std::string area = ReadFixedText(r, kPlaceNameBytes, kPlaceNameKept);
        // A place without a city is still added, with hasText false, so the list keeps one entry
        // for each packet row.
        place.hasText = !city.empty();
        if (place.hasText) {
            place.text = city + ": " + area;
        }
        LoginFlow.startingPlaces.push_back(place);
    }
    ShowCharacterSelection();
}

void HandleDeleteRefusedPacket(PacketSpan packet) {
    PacketReader r(packet);
    const uint8_t reason = r.Byte();
    if (Refuse("HandleDeleteRefusedPacket", r, packet)) {
        return;
    }
    CGump* list = LiveOrNull(LoginFlow.characterList);
    // The message belongs to the character selection; when that is gone, the refusal is ignored.
    if (!list) {
        return;
    }
    // Reasons 0 to 4 index the table; 5 and above get the general text.
    const char* text =
        reason < std::size(kDeleteRefusedTexts) ? kDeleteRefusedTexts[reason] : kDeleteRefusedOtherText;
    OpenLoginMessage(text, list, false);
}

void HandleCharacterListUpdatePacket(PacketSpan packet) {
    PacketReader r(packet);
    r.Byte();
    CharacterSlots slots = ReadCharacterSlots(r);
    if (Refuse("HandleCharacterListUpdatePacket", r, packet)) {
        return;
    }
    CGump* list = LiveOrNull(LoginFlow.characterList);
    // An update counts only while the selection exists. Otherwise the slots just read are dropped
    // and LoginFlow stays as it was.
    if (!list) {
        return;
    }
    KeepCharacterSlots(std::move(slots));
    LoginFlowHooks& hooks = GetLoginFlowHooks();
    int listed = 0;
    CGump* fresh = hooks.makeCharacterList ? hooks.makeCharacterList(listed) : nullptr;
    // The hook may give null or the gump already in use, and then the current list stays. The
    // comparison keeps the gump that is about to be shown from being deleted.
    if (fresh && fresh != list) {
        delete list;
        LoginFlow.characterList = fresh;
        list = fresh;
    }
    DeleteLoginWaitingGump();
    // Unlike ShowCharacterSelection, an update that leaves no characters keeps the selection open
    // and does not start character creation.
    list->visible = 1;
    if (hooks.showCharacterList && fresh) {
        hooks.showCharacterList(list);
    }
}

// One packet serves two stages. Before the relay it brings the servers and starting places along
// with the slots; after it only the slots are used, and the server and place rows are left unread.
void HandleCharacterSelectPacket(PacketSpan packet) {
    PacketReader r(packet);
    r.Byte(); // the number of characters
    const uint8_t key = r.Byte();
    CharacterSlots slots = ReadCharacterSlots(r);
    const uint8_t serverCount = r.Byte();
    if (Refuse("HandleCharacterSelectPacket", r, packet)) {
        return;
    }
    // The extra byte is the count of starting places behind the server rows: two servers need 2 *
    // 17 + 1 = 35 bytes.
    if (!r.Has(static_cast<size_t>(serverCount) * kOldServerRowBytes + 1)) {
        KVReport::warning("HandleCharacterSelectPacket: %u servers do not fit in %u bytes; dropped.\n",
                          serverCount, static_cast<unsigned>(packet.size()));
        return;
    }
    const bool afterRelay = LoginFlow.gameConnection != 0;
    // On the game connection the packet's key is ignored, so the saved login key is not
    // overwritten.
    if (!afterRelay) {
        SendHardwareProfileIfChanged();
        KeepLoginKey(key);
    }
    SetLoginWindowTitle();
    if (afterRelay) {
        KeepCharacterSlots(std::move(slots));
        ShowCharacterSelection();
        // With autoLogIn on the selected row is played at once (its Enter), when there is a
        // character to play; an empty list has gone to character creation instead.
        const bool anyCharacter =
            std::any_of(LoginFlow.characterNames.begin(), LoginFlow.characterNames.end(),
                        [](const std::string& name) { return !name.empty(); });
        if (settings.autoLogIn && anyCharacter) {
            // There may be no list even with characters, when no hook made one.
            if (CGump* list = LiveOrNull(LoginFlow.characterList)) {
                list->HandleEnter();
            }
        }
        return;
    }
    if (serverCount == 0) {
        ShowServersDown();
        return;
    }
    std::vector<ServerTableEntry> servers(serverCount);
    for (ServerTableEntry& s : servers) {
        s.packetRow = static_cast<int>(&s - servers.data());
        // These rows hold only a one-byte index and a name; percentFull and address keep their
        // defaults, and so does timeZone unless the name supplies it below.
        s.index = r.Byte();
        s.name = ReadFixedText(r, kOldServerNameBytes, kServerNameKept);
        s.hasName = !s.name.empty();
    }
    const uint8_t placeCount = r.Byte();
    // This count lies behind the server rows, so it can only be checked now. The slots, starting
    // places and servers in LoginFlow are still untouched if it fails.
    if (!r.Ok() || !r.Has(static_cast<size_t>(placeCount) * (1 + 2 * kPlaceNameBytes))) {
        KVReport::warning(
            "HandleCharacterSelectPacket: %u starting places do not fit in %u bytes; dropped.\n", placeCount,
            static_cast<unsigned>(packet.size()));
        return;
    }
    KeepCharacterSlots(std::move(slots));
    // Starting places at their own index, then regrouped by city in a random group order.
    std::vector<StartingPlace> byIndex(placeCount);
    // Runs parallel to byIndex and holds the bare city name, which the grouping compares.
    std::vector<std::string> cities(placeCount);
    for (int i = 0; i < placeCount; ++i) {
        const int index = r.Byte();
        const std::string city = ReadFixedText(r, kPlaceNameBytes, kPlaceNameKept);
        const std::string area = ReadFixedText(r, kPlaceNameBytes, kPlaceNameKept);
        // Rows without a city or with an index past the count are skipped, and an entry that no
        // row fills keeps hasText false. If an index repeats, the last row wins.
        if (city.empty() || index >= placeCount) {
            continue;
        }
        byIndex[static_cast<size_t>(index)].hasText = true;
        byIndex[static_cast<size_t>(index)].text = city + ": " + area;
        cities[static_cast<size_t>(index)] = city;
    }
    // Only neighbours share a group: cities A, A, B, A give {0, 1}, {2} and {3}. Inside a group
    // the index order is kept.
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < byIndex.size(); ++i) {
        if (groups.empty() || i == 0 || cities[i] != cities[i - 1]) {
            groups.emplace_back();
        }
        groups.back().push_back(i);
    }
    LoginFlow.startingPlaces.clear();
    // Each round draws one of the remaining groups, appends its places and removes it, so each
    // place comes out exactly once.
    while (!groups.empty()) {
        const size_t pick = static_cast<size_t>(std::rand()) % groups.size();
        for (size_t at : groups[pick]) {
            StartingPlace place = byIndex[at];
            // The original index travels with the place, because its position in the shuffled list
            // no longer tells it.
            place.index = static_cast<int>(at);
            LoginFlow.startingPlaces.push_back(place);
        }
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    DeleteLoginWaitingGump();
    DeleteGump(LoginFlow.characterList);
    SetAccountPanelVisible(false);
    // A name ending in a digit carries the time zone after its last blank.
    if (servers[0].hasName && std::isdigit(static_cast<unsigned char>(servers[0].name.back()))) {
        // The first server's name alone decides for the whole list; if it does not end in a digit,
        // the packet's order stands.
        for (ServerTableEntry& s : servers) {
            // In "Harbor -5" the last blank is at 6, so the zone becomes -5 and the name is cut to
            // "Harbor".
            const size_t blank = s.name.rfind(' ');
            if (blank != std::string::npos) {
                s.timeZone = static_cast<int8_t>(std::atoi(s.name.c_str() + blank + 1));
                s.name.resize(blank);
            }
            s.timeZoneDistance = TimeZoneDistance(s.timeZone);
        }
        // These rows carry no status byte, so no server is held back.
        SortServers(servers, false);
    }
    // Copies the names into the row texts, so it has to wait until the zones have been cut off.
    FillListEntries(servers);
    LoginFlow.servers = std::move(servers);
    OpenServerChoiceList(kOldListX, kOldListY, kOldListSize, kOldListSize, kOldServerListHeading);
}

void HandleErrorCodePacket(PacketSpan packet) {
    PacketReader r(packet);
    const uint8_t code = r.Byte();
    if (Refuse("HandleErrorCodePacket", r, packet)) {
        return;
    }
    DeleteLoginWaitingGump();
    // The choice and creation screens close whatever the code is. The character list stays, since
    // it can own the message.
    DeleteGump(LoginFlow.shardChoice);
    DeleteGump(LoginFlow.professionChoice);
    DeleteGump(LoginFlow.appearanceScreen);
    DeleteGump(LoginFlow.cityMap);
    CGump* list = LiveOrNull(LoginFlow.characterList);
    CGump* owner = list ? list : AccountPanel();
    // Codes without a case below, such as 3 and 4, keep this text.
    const char* text = kAttachFailedText;
    switch (code) {
    case 0:
        // Codes 0 and 1 have a closing wording for when there is no character selection to go back
        // to.
        text = list ? kErrorBadPasswordText : kErrorBadPasswordClosingText;
        break;
    case 1:
        text = list ? kErrorNoCharacterText : kErrorNoCharacterClosingText;
        break;
    case 2:
        text = kErrorCharacterExistsText;
        break;
    case 5:
        text = kErrorOtherOnlineText;
        break;
    case 6:
        text = kErrorSyncText;
        break;
    case 7:
        text = kErrorIdleText;
        break;
    default:
        break;
    }
    if (code == 1 && list) {
        LoginFlowHooks& hooks = GetLoginFlowHooks();
        if (hooks.removeCharacter) {
            hooks.removeCharacter(list);
        }
        // The selection moves up one slot and stops at the first: slot 3 becomes 2, slot 0 stays
        // 0.
        LoginFlow.selectedSlot = std::max(0, LoginFlow.selectedSlot - 1);
    }
    // Without a character selection the message leads back to the main menu; the server's word
    // never ends the program.
    const bool reset = !list && (code == 0 || code == 1);
    OpenLoginMessage(text, owner, reset);
}
