#pragma once
// The login connection steps: choosing a login server from the two lists of the login-server
// file, resolving a host name, the connect run (a random start, then the entries in turn, then
// the backup list), the login session record made on success, and the three requests of the
// login screens (account login, create character, play character), each shown with a waiting
// window.
#include "net/LoginBuilders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class CClientSock;

// One login session: made when a connect run succeeds, for the connection it belongs to.
struct LoginSession {
    void* pointer = nullptr;
    CClientSock* connection = nullptr;
    std::set<uint32_t> highlighted;
    int season = 0;
    // The walk keys and the map number the server gave this connection while it was not the
    // current one.
    uint32_t walkKeys[5] = {};
    int mapNumber = 0;
};

// The chosen server (host order) of the last choice; the lost-connection handling reconnects to it.
struct ChosenServer {
    uint32_t address = 0;
    uint16_t port = 0;
};

extern ChosenServer chosenServer;
// Set when a connect run starts, cleared when it fails.
extern bool loginConnected;
extern std::unique_ptr<LoginSession> pLoginSession;

// What the steps need from the layers above (the login screens wire them).
struct LoginStepHooks {
    // Replaces any waiting window of the login screens with a centred one showing text.
    std::function<void(const char* text)> showWaitingWindow = [](const char*) {};
    // Resets the Unicode text style to style 0 (before character creation is sent).
    std::function<void()> resetTextStyle = [] {};
};
LoginStepHooks& GetLoginStepHooks();

// 1 when connected, 0 when every server failed.
int ConnectToLoginServer();
// Chooses the current entry of a list (0 LoginServer, 1 BackupLoginServer). False, after a log
// line, when nothing can be chosen: no entries, a host name that does not resolve, or a text
// entry without a port. Nothing is then connected (the old address would reach a stranger or
// this computer with the account and password).
bool ChooseServer(int list);
// Resolves "host" or "host,port". False when the host name does not resolve; port is 0 when
// the text has none (or an invalid one). Each lookup of a host with several addresses takes the
// next of them.
bool ResolveServerAddress(std::string_view text, uint8_t (&address)[4], uint16_t& port);

void SendAccountLogin(std::string_view account, std::string_view password, uint8_t flag);
// From PlayerName, Password, the character-creation values and the slot DefaultChar.
void SendCreateCharacter(CharacterCreationValues values);
void SendPlayCharacter(std::string_view name, std::string_view password, uint32_t slot);

// Tests: no session, no choice, the resolver back at its first address, the default hooks.
void ResetLoginStepsForTests();
// Tests: the random start of the next run.
void SeedLoginServerChoiceForTests(uint32_t seed);
