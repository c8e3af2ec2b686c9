// Skill-list packets from a hostile server: the bytes are cut into packets by the client socket
// and dispatched to the 0x3A handler. The first byte says whether the skills window was asked
// for, so that a full list opens it. Afterwards the skill count and names must still fit their
// tables.
#include "app/KVReport.h"
#include "fuzz/FuzzUserRoot.h"
#include "handlers/SkillPackets.h"
#include "net/ClientSock.h"
#include "net/PacketHandlers.h"
#include "windows/CSkillGump.h"
#include "world/SkillTable.h"
#include "world/SkillValues.h"

#include <cstring>
#include <string>

namespace {

CClientSock& Setup() {
    static CClientSock* sock = [] {
        fuzzsupport::UseTemporaryUserRoot("net-skills");
        // Refused packets are logged; the lines are not needed here.
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        SetPacketHandler(0x3A, HandleSkillsPacket);
        return new CClientSock();
    }();
    return *sock;
}

} // namespace

// A run is a stream of packets; longer streams only repeat what shorter ones reach, slower.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) {
        return 0;
    }
    CClientSock& s = Setup();
    s.DiscardReceived();
    s.gameMode = 0;
    SetSkillGumpRequested((data[0] & 1) != 0);
    ++data;
    --size;
    for (size_t fed = 0; fed < size;) {
        const size_t space = CClientSock::kBufferSize - static_cast<size_t>(s.rawLen);
        size_t n = size - fed < space ? size - fed : space;
        if (n == 0) {
            s.DiscardReceived();
            continue;
        }
        std::memcpy(s.rawBuf + s.rawLen, data + fed, n);
        s.rawLen += static_cast<int>(n);
        fed += n;
        s.ProcessInput();
    }
    if (SkillCount < 0 || SkillCount > kSkillSlots) {
        __builtin_trap();
    }
    for (const auto& name : SkillNames) {
        if (strnlen(name, kSkillNameSize) >= kSkillNameSize) {
            __builtin_trap();
        }
    }
    for (int i = 0; i < kSkillsRead; ++i) {
        if (SkillSortOrder[i] >= kSkillsRead) {
            __builtin_trap();
        }
    }
    // The window a run opened goes with it.
    if (pSkillGump) {
        ResetSkillsWindowForTests();
    }
    return 0;
}
