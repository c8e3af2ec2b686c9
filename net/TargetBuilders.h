#pragma once
// Target answers (packet 0x6C): the pending target cursor stored by the target-request
// handler, the last-target record the last-target macro and health bar read, and the builder
// and senders of the answer.
#include "net/Packet.h"

#include <cstdint>

inline constexpr size_t kTargetResponseLength = 19;

struct TargetPick;

// The target cursor the server armed: its id, its flags byte (1 harmful, 2 beneficial), the kind
// of target it asks for (0 an object, 1 a location), and what a pick is answered with.
struct PendingTarget {
    uint32_t cursorId = 0;
    uint8_t flags = 0;
    uint8_t type = 0;
    void (*answer)(const TargetPick& pick) = nullptr;
};
extern PendingTarget pendingTarget;

enum class LastTargetKind : uint8_t { None = 0, Object = 1, Land = 2, Static = 3 };

struct LastTarget {
    LastTargetKind kind = LastTargetKind::None;
    uint32_t serial = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int16_t z = 0;
    uint16_t graphic = 0;
};
extern LastTarget lastTarget;

// What the player picked in targeting mode, as the world view gives it.
struct TargetPick {
    enum class Kind { Land, Dynamic, Static };
    Kind kind = Kind::Land;
    bool isMobile = false;
    uint32_t serial = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int16_t z = 0;
    uint16_t graphic = 0;
};

void BuildTargetResponsePacket(PacketSpan packet, uint8_t type, uint32_t serial, uint16_t x, uint16_t y,
                               int16_t z, uint16_t graphic);
// Each of these queues its answer, ends targeting and clears the pending flags byte.
void SendTargetCancel();
void SendTargetObject(const TargetPick& pick);
// A pick in targeting mode: the pending answer operation, SendTargetObject when none is set.
void AnswerTarget(const TargetPick& pick);

// Tests: no pending target, no last target.
void ResetTargetStateForTests();
