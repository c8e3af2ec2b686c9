/*
 * Answers the target cursor with what the player picked, or with a cancel. A pick enters at
 * AnswerTarget and goes to the pending answer function or to SendTargetObject, which builds the
 * packet and updates the last-target record. Both senders end in FinishTargeting. The packet
 * copies the cursor id and flags out of pendingTarget, so it must be built before that last step
 * clears the flags.
 */
#include "net/TargetBuilders.h"

#include "net/BuilderHooks.h"
#include "net/LoginBuilders.h"

namespace {

constexpr uint8_t kTargetObject = 0;
constexpr uint8_t kTargetLocation = 1;
// A cancel is an object answer with serial 0 and this value in both x and y.
constexpr uint16_t kCancelPosition = 0xFFFF;

BuilderHooks builderHooks;

// Only the flags byte is cleared; the cursor id, type and answer function stay as they were.
void FinishTargeting(PacketSpan packet) {
    SendOnClientSock(packet);
    GetBuilderHooks().endTargeting();
    pendingTarget.flags = 0;
}

} // namespace

PendingTarget pendingTarget;
LastTarget lastTarget;

BuilderHooks& GetBuilderHooks() {
    return builderHooks;
}

void ResetBuilderHooksForTests() {
    builderHooks = BuilderHooks{};
}

void BuildTargetResponsePacket(PacketSpan packet, uint8_t type, uint32_t serial, uint16_t x, uint16_t y,
                               int16_t z, uint16_t graphic) {
    PacketStart(packet, 0x6C);
    PacketAddByte(packet, type);
    PacketAddLong(packet, pendingTarget.cursorId);
    PacketAddByte(packet, pendingTarget.flags);
    PacketAddLong(packet, serial);
    PacketAddShort(packet, x);
    PacketAddShort(packet, y);
    // The cast keeps the bits of a negative height: -5 goes out as 0xFFFB.
    PacketAddShort(packet, static_cast<uint16_t>(z));
    PacketAddShort(packet, graphic);
}

void SendTargetCancel() {
    uint8_t packet[kTargetResponseLength];
    BuildTargetResponsePacket(packet, kTargetObject, 0, kCancelPosition, kCancelPosition, 0, 0);
    GetBuilderHooks().forgetNameRequest();
    FinishTargeting(packet);
}

void SendTargetObject(const TargetPick& pick) {
    uint8_t packet[kTargetResponseLength];
    switch (pick.kind) {
    case TargetPick::Kind::Land:
        BuildTargetResponsePacket(packet, kTargetLocation, 0, pick.x, pick.y, pick.z, 0);
        lastTarget = {LastTargetKind::Land, 0, pick.x, pick.y, pick.z, 0};
        break;
    case TargetPick::Kind::Dynamic:
        // Picking oneself is still answered, but leaves the last target alone.
        if (pick.serial != GetBuilderHooks().playerSerial()) {
            // This has to be worked out before lastTarget is overwritten below, or each mobile
            // would look like the last one already.
            bool alreadyLast = lastTarget.kind == LastTargetKind::Object && lastTarget.serial == pick.serial;
            if (pick.isMobile && !alreadyLast) {
                GetBuilderHooks().openLastTarget(pick.serial);
            }
            lastTarget = {LastTargetKind::Object, pick.serial, 0, 0, 0, 0};
        }
        BuildTargetResponsePacket(packet, kTargetObject, pick.serial, pick.x, pick.y, pick.z, pick.graphic);
        break;
    case TargetPick::Kind::Static:
        BuildTargetResponsePacket(packet, kTargetLocation, 0, pick.x, pick.y, pick.z, pick.graphic);
        lastTarget = {LastTargetKind::Static, 0, pick.x, pick.y, pick.z, pick.graphic};
        break;
    }
    FinishTargeting(packet);
}

void AnswerTarget(const TargetPick& pick) {
    if (pendingTarget.answer) {
        pendingTarget.answer(pick);
    } else {
        SendTargetObject(pick);
    }
}

void ResetTargetStateForTests() {
    pendingTarget = {};
    lastTarget = {};
}
