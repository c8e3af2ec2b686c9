#pragma once
// The steps of the login road that the end-to-end programs share: what each login screen looks
// like, a session whose screens are kept as screenshots under the build folder, and the walk
// from the main menu to the character selection.
#include "tests/e2e/XvfbSession.h"
#include "tests/net/NetTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace e2e {

inline int R(uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
inline int G(uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline int B(uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
inline bool Gold(uint32_t c) {
    return R(c) > 180 && G(c) > 130 && B(c) < 90;
}
inline bool Stone(uint32_t c) {
    return std::abs(R(c) - G(c)) < 12 && std::abs(G(c) - B(c)) < 12 && R(c) > 90 && R(c) < 210;
}
inline bool Parchment(uint32_t c) {
    return R(c) > 200 && G(c) > 180 && B(c) > 120 && B(c) < 215 && R(c) > B(c) + 30;
}
// The demo world's grass.
inline bool Grass(uint32_t c) {
    return G(c) > 110 && G(c) > R(c) + 60 && G(c) > B(c) + 60;
}

// The main menu's gold title, the shard list's stone frame, the character selection's parchment.
bool MainMenuShown(const Screenshot& s);
bool ShardListShown(const Screenshot& s);
bool CharacterListShown(const Screenshot& s);
// The demo world fills the game area: a login screen still up (a loaded machine draws the world
// some time after the server placed the player) does not pass.
bool WorldShown(const Screenshot& s);

// A session on a copy of the forged install whose login file names the test server; each screen
// it waits for is kept under the build folder's e2e-shots/NAME.
class RoadSession : public XvfbSession {
public:
    RoadSession(uint16_t loginPort, const std::string& shotsName);
    // Screenshots until one passes the check (a few seconds at most); the last one is kept as
    // NAME.xwd and NAME.png, and in shot when given.
    bool WaitForScreen(const std::string& name, const std::function<bool(const Screenshot&)>& check,
                       Screenshot* shot = nullptr);
    std::string ReportLog() const;
    // The end of the program's log, for a failure message.
    std::string LogTail() const;

private:
    std::filesystem::path shots;
};

// Main menu to the character selection: account login, the shard list, Select on the
// preselected shard, the relay and the game login (account "tester", password "secret").
void ReachCharacterList(RoadSession& session, nettest::TestServerProcess& server);
// On from the character selection: Return plays the preselected character, the demo world's
// server places it and the world is on the screen (kept as 05-world).
void EnterDemoWorld(RoadSession& session, nettest::TestServerProcess& server);

// Waits up to ms for the server to print a line starting with prefix.
bool ServerSays(nettest::TestServerProcess& server, const std::string& prefix, int ms);

} // namespace e2e
