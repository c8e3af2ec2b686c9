// The open-paperdoll packet from a hostile server: the input's first bytes are the packet body
// (a serial that may name the player, another mobile or an item, the 60-byte title and the flag),
// the rest are points at which the opened paperdoll is drawn, hit-tested, pressed, dragged,
// clicked and released. Each run starts from the same world: the player and one other mobile,
// both dressed, no window.
#include "app/KVReport.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CDragGump.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/TradePackets.h"
#include "render/RecordSource.h"
#include "windows/CPaperdollGump.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldActionHooks.h"

#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kOtherSerial = 2;
constexpr uint16_t kHatGraphic = 0xB0;
constexpr uint16_t kCapeGraphic = 0xB1;
constexpr size_t kPacketLength = 66;
constexpr int kSide = 40;
// The arts a paperdoll draws: backgrounds, the kind arts, icons, bodies and the two pictures.
constexpr uint32_t kArts[] = {10, 11, 12, 13, 2000, 2001, 2002, 2030, 4000, 4001, 50410, 60410, 50420, 2027};

// A square of one colour in gump-art layout with a hole in every other row.
std::vector<uint8_t> StripedGumpArt(int side, uint16_t colour) {
    std::vector<uint8_t> out;
    const auto word = [&out](uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
        }
    };
    for (int row = 0; row < side; ++row) {
        word(static_cast<uint32_t>(side + row));
    }
    for (int row = 0; row < side; ++row) {
        word((row % 2 ? 0u : colour) | (static_cast<uint32_t>(side) << 16));
    }
    return out;
}

MemoryRecordSource gumpArt;

void Setup() {
    static bool done = [] {
        fuzzsupport::UseTemporaryUserRoot("net-paperdoll");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        for (uint32_t id : kArts) {
            gumpArt.Put(id, StripedGumpArt(kSide, static_cast<uint16_t>(0x1000 + id % 0x400)),
                        (static_cast<uint32_t>(kSide) << 16) | static_cast<uint32_t>(kSide));
        }
        SetGumpArtRecordSource(&gumpArt);
        ItemTileData& hat = TileData::MutableItem(kHatGraphic);
        hat.flags = 0x400000;
        hat.quality = 6;
        hat.animId = 410;
        ItemTileData& cape = TileData::MutableItem(kCapeGraphic);
        cape.flags = 0x400000 | TileFlags::PartialHue;
        cape.quality = 20;
        cape.animId = 420;
        GetPaperdollHooks().send = [](ConstPacketSpan) {};
        GetWorldActionHooks().CreateDragGump = []() -> CGump* { return new CDragGump(); };
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        pPlayerObject->x = kX;
        pPlayerObject->y = kY;
        MapManager::SetCenter(kX, kY, 0, 0);
        return true;
    }();
    (void)done;
}

void Dress(CMobile* mobile, uint32_t firstSerial) {
    auto* hat = new CDynamicObj(firstSerial, kHatGraphic, 0);
    hat->Equip(mobile, 6);
    auto* cape = new CDynamicObj(firstSerial + 1, kCapeGraphic, 0);
    cape->hue = 0x21;
    cape->Equip(mobile, 20);
}

void FreshWorld() {
    if (pDragGump && IsLiveGump(pDragGump)) {
        delete pDragGump;
    }
    CGumpManager::ResetForTests();
    ResetPaperdollsForTests();
    GetPaperdollHooks().send = [](ConstPacketSpan) {};
    RegisterPaperdollWindow();
    for (bool again = true; again;) {
        again = false;
        for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
            if (o != pPlayerObject) {
                o->Release();
                again = true;
                break;
            }
        }
    }
    for (CObj*& layer : pPlayerObject->layers) {
        layer = nullptr;
    }
    pPlayerObject->graphic = 400;
    Dress(pPlayerObject, 0x40000010);
    auto* other = new CMobile(kOtherSerial, 401, 0);
    other->x = kX + 1;
    other->y = kY;
    Dress(other, 0x40000020);
    dragged = DraggedItem{};
    dragging = 0;
    pDragGump = nullptr;
}

void PlayWithPaperdolls(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 3 <= size; at += 3) {
        CGump* g = CGumpManager::pHead;
        while (g && IsLiveGump(g) && !g->IsPaperdollGump()) {
            g = g->pNext;
        }
        if (!g || !IsLiveGump(g)) {
            return;
        }
        auto* doll = static_cast<CPaperdollGump*>(g);
        const int x = data[at] % (kSide + 8);
        const int y = data[at + 1] % (kSide + 24);
        switch (data[at + 2] % 6) {
        case 0:
            doll->LayerAt(x, y, true);
            doll->dirty = 1;
            break;
        case 1:
            doll->HandleLButtonDown(x, y);
            break;
        case 2:
            doll->HandleMouseDrag(x, y);
            break;
        case 3:
            doll->HandleLButtonUp(x, y);
            break;
        case 4:
            doll->HandleMouseTick();
            break;
        default:
            if (pDragGump && IsLiveGump(pDragGump)) {
                pDragGump->HandleLButtonUp(x, y);
            }
            break;
        }
    }
}

} // namespace

constexpr size_t kMaxInput = 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    Setup();
    FreshWorld();
    // The packet: what the input gives of it (a short one is dropped), the serial's top byte cut to
    // the few objects there are.
    const size_t packetSize = size < kPacketLength - 1 ? size + 1 : kPacketLength;
    std::vector<uint8_t> packet(packetSize, 0);
    packet[0] = 0x88;
    for (size_t i = 1; i < packetSize; ++i) {
        packet[i] = data[i - 1];
    }
    if (packetSize >= 5) {
        packet[1] &= 0x40;
        packet[2] = 0;
        packet[3] = 0;
        packet[4] %= 0x30;
    }
    HandleOpenPaperdollPacket(PacketSpan(packet.data(), packet.size()));
    HandleOpenPaperdollPacket(PacketSpan(packet.data(), packet.size()));
    if (size > kPacketLength - 1) {
        PlayWithPaperdolls(data + kPacketLength - 1, size - (kPacketLength - 1));
    }
    // The picture once, as the next frame would draw it (a redraw per step only repeats itself).
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsPaperdollGump() && static_cast<CPaperdollGump*>(g)->dirty) {
            static_cast<CPaperdollGump*>(g)->Redraw();
        }
    }
    return 0;
}
