// The login server's packets: the first input byte picks one of the eight packet types, the rest
// is its body (a variable packet gets its length field from the input's size). Every handler must
// refuse short and inconsistent packets without reading past them. No deployment data is loaded,
// so a relay's connection attempts fail at once instead of reaching the network.
#include "FuzzUserRoot.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "gump/CGumpManager.h"
#include "handlers/LoginPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "platform/Registry.h"
#include "screens/LoginFlow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

struct Target {
    uint8_t type;
    bool variable;
    PacketHandler handler;
};
constexpr Target kTargets[] = {
    {0x82, false, HandleLoginDeniedPacket},    {0xA8, true, HandleServerListPacket},
    {0x8C, false, HandleServerRelayPacket},    {0xA9, true, HandleCharacterListPacket},
    {0x85, false, HandleDeleteRefusedPacket},  {0x86, true, HandleCharacterListUpdatePacket},
    {0x81, true, HandleCharacterSelectPacket}, {0x53, false, HandleErrorCodePacket},
};

void SetUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The settings file is rewritten by every server list: keep it in memory-backed storage.
    if (std::filesystem::is_directory("/dev/shm")) {
        setenv("TMPDIR", "/dev/shm", 1);
    }
    const std::filesystem::path root = fuzzsupport::UseTemporaryUserRoot("login_packets");
    const std::filesystem::path install = root / "install" / "";
    std::filesystem::create_directories(install);
    platform::Registry::Set("ExePath", install.string());
    platform::Registry::Set("InstCDPath", "");
    KVReport::SetObserver([](const std::string&, const std::string&) {});
    FileManager::startup();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    if (size < 1) {
        return 0;
    }
    const Target& t = kTargets[data[0] % std::size(kTargets)];
    std::vector<uint8_t> packet{t.type};
    if (t.variable) {
        const size_t total = size + 2;
        packet.push_back(static_cast<uint8_t>(total >> 8));
        packet.push_back(static_cast<uint8_t>(total));
    }
    packet.insert(packet.end(), data + 1, data + size);
    t.handler(PacketSpan(packet.data(), packet.size()));
    // Each input starts from the road's first state.
    CGumpManager::ResetForTests();
    ResetLoginFlowForTests();
    delete pClientSock;
    pClientSock = nullptr;
    return 0;
}
