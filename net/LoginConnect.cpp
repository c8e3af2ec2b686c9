/*
 * Runs the login connection from server choice to the login requests. ConnectToLoginServer walks
 * the main list through TryList and turns to the backup list only if no connection came of it; for
 * each attempt ChooseServer turns the current entry into chosenServer, resolving a host name if
 * needed, and the socket connects to that. The list positions live in settings and the resolver
 * position in this file, so both carry over between calls. The Send functions need the connection
 * made first, since without a socket their packets are dropped.
 */
#include "net/LoginConnect.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "net/ClientSock.h"
#include "platform/Clock.h"
#include "platform/Socket.h"

#include <charconv>
#include <random>
#include <vector>

namespace {

constexpr size_t kMaxHostName = 1023;
constexpr const char* kVerifyingText = "Verifying Account... ";
constexpr const char* kCreatingText = "Creating character... ";
constexpr const char* kEnteringText = "Entering Velmora...";

LoginStepHooks loginStepHooks;
size_t resolverPosition = 0;
std::minstd_rand choiceRandom;
bool seededForTests = false;

int RandomIndex(size_t n) {
    // An empty list gives 0, which avoids a modulo by zero; TryList then makes no attempt at all.
    if (n == 0) {
        return 0;
    }
    return static_cast<int>(choiceRandom() % n);
}

std::vector<LoginServerEntry>& ListOf(int list) {
    return list == 0 ? settings.LoginServer : settings.BackupLoginServer;
}

int& IndexOf(int list) {
    return list == 0 ? settings.currentLoginServer : settings.currentBackupLoginServer;
}

bool Connected() {
    return pClientSock && pClientSock->IsOpen();
}

// Up to n attempts on one list from its current index, advancing and wrapping.
void TryList(int list) {
    const size_t n = ListOf(list).size();
    for (size_t attempt = 0; attempt < n; ++attempt) {
        // The order matters: a failed choice leaves chosenServer at its earlier value, so Connect
        // must not run after one.
        if (ChooseServer(list) && pClientSock &&
            pClientSock->Connect(chosenServer.address, chosenServer.port)) {
            return;
        }
        int& index = IndexOf(list);
        // With three entries, a start at 2 goes on to 0 and then 1, so n attempts visit each entry
        // once.
        index = index + 1 >= static_cast<int>(n) ? 0 : index + 1;
        // A socket found open despite the failed attempt also ends the walk; the index has already
        // moved on by then.
        if (Connected()) {
            return;
        }
    }
}

} // namespace

ChosenServer chosenServer;
bool loginConnected = false;
std::unique_ptr<LoginSession> pLoginSession;

LoginStepHooks& GetLoginStepHooks() {
    return loginStepHooks;
}

int ConnectToLoginServer() {
    // 1. Armed; an open connection is kept with its session.
    loginConnected = true;
    if (Connected()) {
        return 1;
    }
    // The socket object is not deleted when a run fails, so the next run reuses it while
    // pClientSock still points to it.
    if (!pClientSock) {
        pClientSock = new CClientSock();
    }
    // 2-3. A random start in the main list, then every entry in turn.
    if (!seededForTests) {
        // A test seed replaces the clock for one run only, because the flag is cleared right
        // after. That run draws the main start, the main list's new index and, if needed, the
        // backup start from the same sequence.
        choiceRandom.seed(platform::GetClock().TickCount());
    }
    seededForTests = false;
    const size_t n = settings.LoginServer.size();
    settings.currentLoginServer = RandomIndex(n);
    TryList(0);
    // 4. The next run starts elsewhere.
    settings.currentLoginServer = RandomIndex(n);
    // 5. The backup list.
    if (!Connected() && !settings.BackupLoginServer.empty()) {
        settings.currentBackupLoginServer = RandomIndex(settings.BackupLoginServer.size());
        TryList(1);
    }
    if (!Connected()) {
        loginConnected = false;
        return 0;
    }
    // 6. A new session for this connection.
    pLoginSession = std::make_unique<LoginSession>();
    pLoginSession->connection = pClientSock;
    return 1;
}

bool ChooseServer(int list) {
    KVReport::print("File:%s, Function:ChooseServer: begin.\n", "multcli");
    // This state is reset before anything can fail, so even an unsuccessful choice leaves the game
    // mode and the scrambler bypass cleared.
    inGameFlag = false;
    if (pClientSock) {
        pClientSock->gameMode = 0;
        pClientSock->loginScramblerBypass = 0;
    }
    const std::vector<LoginServerEntry>& entries = ListOf(list);
    const int index = IndexOf(list);
    // A negative index asks the whole program to quit, unlike an index past the end, which only
    // fails this choice.
    if (index < 0) {
        quitting = true;
        return false;
    }
    // This also catches an empty list, where index 0 is already past the end.
    if (static_cast<size_t>(index) >= entries.size()) {
        KVReport::warning("ChooseServer: list %d has no entry %d; not connecting.\n", list, index);
        return false;
    }
    const LoginServerEntry& entry = entries[static_cast<size_t>(index)];
    if (entry.numeric) {
        chosenServer = {entry.address, entry.port};
        return true;
    }
    uint8_t bytes[4] = {};
    uint16_t port = 0;
    if (!ResolveServerAddress(entry.text, bytes, port)) {
        KVReport::warning("ChooseServer: login server '%s' does not resolve; not connecting.\n",
                          entry.text.c_str());
        return false;
    }
    if (port == 0) {
        KVReport::warning("ChooseServer: login server '%s' has no port; not connecting.\n",
                          entry.text.c_str());
        return false;
    }
    chosenServer = {static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                        static_cast<uint32_t>(bytes[2]) << 8 | bytes[3],
                    port};
    return true;
}

bool ResolveServerAddress(std::string_view text, uint8_t (&address)[4], uint16_t& port) {
    address[0] = address[1] = address[2] = address[3] = 0;
    port = 0;
    size_t comma = text.find(',');
    // Without a comma, find returns npos and the minimum takes the whole text, cut at kMaxHostName
    // characters.
    std::string host(text.substr(0, std::min(comma, kMaxHostName)));
    if (comma != std::string_view::npos) {
        std::string_view rest = text.substr(comma + 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        int value = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // Parsing stops at the first non-digit, so "host, 80x" gives port 80. "host,70000",
        // "host,0" and "host,abc" all leave port 0, which ChooseServer refuses for a text entry.
        if (ec == std::errc() && end != rest.data() && value > 0 && value <= 0xFFFF) {
            port = static_cast<uint16_t>(value);
        }
    }
    if (host.empty()) {
        return false;
    }
    std::vector<uint32_t> found = platform::LookupHostIPv4(host);
    if (found.empty()) {
        return false;
    }
    // One position serves every host name: two addresses are handed out as 0, 1, 0, and a lookup
    // of another host goes on from wherever the last one stopped, or from 0 if that is past its
    // end.
    if (resolverPosition >= found.size()) {
        resolverPosition = 0;
    }
    uint32_t a = found[resolverPosition++];
    address[0] = static_cast<uint8_t>(a >> 24);
    address[1] = static_cast<uint8_t>(a >> 16);
    address[2] = static_cast<uint8_t>(a >> 8);
    address[3] = static_cast<uint8_t>(a);
    return true;
}

void SendAccountLogin(std::string_view account, std::string_view password, uint8_t flag) {
    // The hooks default to functions that do nothing. Assigning an empty std::function instead
    // would make this call throw.
    loginStepHooks.showWaitingWindow(kVerifyingText);
    uint8_t packet[kAccountLoginLength];
    BuildAccountLoginPacket(packet, account, password, flag);
    SendOnClientSock(packet);
}

void SendCreateCharacter(CharacterCreationValues values) {
    loginStepHooks.showWaitingWindow(kCreatingText);
    loginStepHooks.resetTextStyle();
    // Name, password and slot are overwritten from settings, whatever the caller passed; the other
    // values go through unchanged.
    values.name = settings.PlayerName;
    values.password = settings.Password;
    values.slot = static_cast<uint32_t>(settings.DefaultChar);
    uint8_t packet[kCreateCharacterLength];
    BuildCreateCharacterPacket(packet, values);
    SendOnClientSock(packet);
}

void SendPlayCharacter(std::string_view name, std::string_view password, uint32_t slot) {
    loginStepHooks.showWaitingWindow(kEnteringText);
    uint8_t packet[kPlayCharacterLength];
    BuildPlayCharacterPacket(packet, name, password, slot);
    SendOnClientSock(packet);
    settings.AllowWindowResize = true;
}

void ResetLoginStepsForTests() {
    // The client socket, the list indexes in settings and the random generator's state are left as
    // they are.
    pLoginSession.reset();
    chosenServer = {};
    loginConnected = false;
    resolverPosition = 0;
    loginStepHooks = LoginStepHooks{};
    seededForTests = false;
}

void SeedLoginServerChoiceForTests(uint32_t seed) {
    choiceRandom.seed(seed);
    seededForTests = true;
}
