// kv.cfg and login.cfg: key=value lines ending in CR LF.
#include "Forge.h"

#include <string>

namespace forge {
namespace {

// Each entry gets its own CR LF, the last one included, so {"A=1"} becomes the five bytes A, =, 1,
// CR, LF; an empty list gives no bytes.
std::vector<uint8_t> Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) {
        text += l;
        text += "\r\n";
    }
    // Picks the vector's iterator-range constructor, which copies the characters without a
    // terminating zero.
    return {text.begin(), text.end()};
}

} // namespace

FORGE_WRITER(KvConfigFile, 10) {
    install.File("kv.cfg") = Lines({
        "HdUsage=max",
        "CacheSize=4",
        "UseVerData=on",
        "PlayerName=Traveller",
        "Sound=on",
        "SoundVol=200",
        "Music=on",
        "MusicVol=160",
        "GamePlayWindowSize=640x480",
        "FullScreen=off",
        "ShowIntroAnim=off",
        "ShowTips=off",
        "ClientFirstLaunch=no",
        "Footsteps=on",
        "AllowPathfind=on",
    });
}

// Both entries point at the local machine, with a comma between host and port.
FORGE_WRITER(LoginConfigFile, 10) {
    install.File("login.cfg") = Lines({
        "LoginServer=127.0.0.1,7775",
        "BackupLoginServer=localhost,7775",
    });
}

} // namespace forge
