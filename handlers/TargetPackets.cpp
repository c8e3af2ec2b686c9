/*
 * Arms the target cursor for three server requests and keeps what the reply needs in the shared
 * pendingTarget. A handler reads its fields through a PacketReader and gives up before changing
 * shared state if a read fails. BeginServerTarget then fills pendingTarget and calls the shell's
 * beginTargeting hook. The two placement handlers load pMultiPreview last, when a preview exists.
 */
#include "handlers/TargetPackets.h"

#include "app/KVReport.h"
#include "handlers/HandlerSupport.h"
#include "net/PacketReader.h"
#include "net/TargetBuilders.h"
#include "world/CMultiPreview.h"

#include <vector>

namespace {

constexpr size_t kTargetRequestLength = 19;
constexpr size_t kMultiPlacementLength = 26;
constexpr size_t kObjectListHeaderLength = 16;
constexpr size_t kObjectListRecordLength = 10;
// The fields of 0x99 between the cursor id and the multi id that are not used.
constexpr size_t kMultiPlacementUnused = 12;

TargetPacketHooks hooks;

// Targeting begins for the cursor id and type; the answer is the object or place picked.
void BeginServerTarget(uint32_t cursorId, uint8_t type) {
    pendingTarget.cursorId = cursorId;
    pendingTarget.type = type;
    pendingTarget.answer = SendTargetObject;
    // The hook runs after pendingTarget is filled, so the shell starts targeting with the request
    // in place. Calling an empty std::function would throw, hence the test.
    if (hooks.beginTargeting) {
        hooks.beginTargeting();
    }
}

} // namespace

TargetPacketHooks& GetTargetPacketHooks() {
    return hooks;
}

void ResetTargetPacketHooksForTests() {
    hooks = TargetPacketHooks{};
}

void HandleTargetRequestPacket(PacketSpan packet) {
    if (!LongEnough(packet, kTargetRequestLength, "HandleTargetRequestPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t type = r.Byte();
    const uint32_t cursorId = r.Long();
    const uint8_t flags = r.Byte();
    if (!r.Ok()) {
        return;
    }
    // Set before BeginServerTarget so the hook sees the new flags; the other two handlers leave
    // this field alone.
    pendingTarget.flags = flags;
    BeginServerTarget(cursorId, type);
}

void HandleMultiPlacementPacket(PacketSpan packet) {
    if (!LongEnough(packet, kMultiPlacementLength, "HandleMultiPlacementPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t type = r.Byte();
    const uint32_t cursorId = r.Long();
    r.Skip(kMultiPlacementUnused);
    const uint16_t multiId = r.Short();
    // The cast keeps negative offsets: the word 0xFFFE becomes -2.
    const int16_t x0 = static_cast<int16_t>(r.Short());
    const int16_t y0 = static_cast<int16_t>(r.Short());
    const int16_t z0 = static_cast<int16_t>(r.Short());
    if (!r.Ok()) {
        return;
    }
    // The flags byte keeps the value of the last target request.
    BeginServerTarget(cursorId, type);
    // Targeting has begun by now, so a multi without data costs the player the preview but not the
    // cursor.
    if (pMultiPreview && !pMultiPreview->LoadMulti(multiId, x0, y0, z0)) {
        KVReport::warning("HandleMultiPlacementPacket: multi %u has no data; no preview.\n",
                          static_cast<unsigned>(multiId));
    }
}

void HandleTargetObjectListPacket(PacketSpan packet) {
    if (!LongEnough(packet, kObjectListHeaderLength, "HandleTargetObjectListPacket")) {
        return;
    }
    PacketReader r(packet);
    const uint8_t type = r.Byte();
    const uint32_t cursorId = r.Long();
    const int16_t x0 = static_cast<int16_t>(r.Short());
    const int16_t y0 = static_cast<int16_t>(r.Short());
    const int16_t z0 = static_cast<int16_t>(r.Short());
    const uint16_t count = r.Short();
    // The count may claim no more records than the packet carries.
    const size_t room = (packet.size() - kObjectListHeaderLength) / kObjectListRecordLength;
    // A 46-byte packet has room for (46 - 16) / 10 = 3 records, so a count of 4 drops it before
    // the vector is sized or the cursor armed.
    if (!r.Ok() || count > room) {
        KVReport::warning("HandleTargetObjectListPacket: %u records claimed, room for %zu; dropped.\n",
                          static_cast<unsigned>(count), room);
        return;
    }
    // A count of zero gives an empty vector; targeting still begins and the preview gets an empty
    // list.
    std::vector<PreviewObjRecord> records(count);
    for (PreviewObjRecord& o : records) {
        o.graphic = r.Short();
        o.extra = r.Short();
        o.x = static_cast<int16_t>(r.Short());
        o.y = static_cast<int16_t>(r.Short());
        o.z = static_cast<int16_t>(r.Short());
    }
    if (!r.Ok()) {
        return;
    }
    BeginServerTarget(cursorId, type);
    if (pMultiPreview) {
        pMultiPreview->LoadObjList(count, records.data(), x0, y0, z0);
    }
}
