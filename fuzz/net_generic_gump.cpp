// Any bytes as a server-described gump packet (0xB0): read and checked against its own length;
// a packet that reads becomes a gump, which is drawn, clicked at a few points, given a few keys
// and then deleted. A built-in font stands in for the Unicode font files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/FileManager.h"
#include "app/KVReport.h"
#include "fuzz/FuzzArt.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGumpManager.h"
#include "gump/GenericGump.h"
#include "handlers/GumpPackets.h"
#include "render/GraphicManager.h"
#include "render/UnicodeFont.h"

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // A layout may name numbered texts: the language files are looked up (and not found).
        fuzzsupport::UseEmptyInstall("net-generic-gump");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        FileManager::startup();
        fuzzsupport::UseTestUnicodeFonts();
        GraphicManager::SetClientSize(320, 240);
        return true;
    }();
    (void)ready;
    std::vector<uint8_t> packet(data, data + size);
    if (!packet.empty()) {
        packet[0] = 0xB0;
    }
    GenericGumpPacket parsed;
    if (!ParseGenericGumpPacket(ConstPacketSpan(packet), parsed)) {
        return 0;
    }
    auto* gump = new GenericGump(0, 0, parsed.layout, parsed.lines, parsed.serial, parsed.gumpId);
    const int w = gump->width;
    const int h = gump->height;
    for (int y = 0; y < h && CGumpManager::pHead == gump; y += 61) {
        for (int x = 0; x < w && CGumpManager::pHead == gump; x += 67) {
            gump->HandleLButtonDown(x, y);
            if (CGumpManager::pHead != gump) {
                break;
            }
            gump->HandleLButtonUp(x, y);
        }
    }
    if (CGumpManager::pHead == gump) {
        for (int key : {int{u'a'}, 8, 13, 0xE02E}) {
            gump->HandleKey(key);
        }
    }
    CGumpManager::ResetForTests();
    return 0;
}
