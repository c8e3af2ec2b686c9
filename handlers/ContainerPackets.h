#pragma once
// Containers and item handling: opening containers, their contents and dragging.
// Each handler gets the whole packet (type byte first) and reads it through a PacketReader.
#include "net/Packet.h"

#include <cstdint>
#include <functional>

class CGump;
class CObj;
class CMobile;

void HandleOpenContainerPacket(PacketSpan packet);     // 0x24
void HandleAddToContainerPacket(PacketSpan packet);    // 0x25
void HandleContainerContentsPacket(PacketSpan packet); // 0x3C
void HandleDragAnimationPacket(PacketSpan packet);     // 0x23
void HandlePickUpRejectPacket(PacketSpan packet);      // 0x27
void HandleDragDonePacket(PacketSpan packet);          // 0x28, 0x29

// The four forms of the item-moving animation: each end is a mobile or a place.
enum class DragEffectKind { LocLoc, LocObj, ObjLoc, ObjObj };
struct DragEffectRequest {
    DragEffectKind kind = DragEffectKind::LocLoc;
    int art = 0; // graphic plus increment
    CMobile* source = nullptr;
    int sourceX = 0;
    int sourceY = 0;
    int sourceZ = 0;
    CMobile* target = nullptr;
    int targetX = 0;
    int targetY = 0;
    int targetZ = 0;
    int speed = 5;
    int fixed = 1;
};

// What these handlers reach that lives elsewhere (the effects, the spellbook window and the
// saved desktop). The shell sets them; an unset hook is skipped.
struct ContainerPacketHooks {
    std::function<void(const DragEffectRequest& effect)> startDragEffect;
    // A spellbook's window: opened for the book (null when none could be made), or an open one
    // redraws its pages.
    std::function<CGump*(CObj* book)> openSpellbook;
    std::function<void(CGump* window)> redrawSpellbook;
    // While the desktop reopens its saved windows: the saved placement of the window opened for
    // a serial (a window from the gump manager, or a spellbook window).
    std::function<void(uint32_t serial, CGump* window, CGump* spellbookWindow)> applySavedPlacement;
};
ContainerPacketHooks& GetContainerPacketHooks();
void ResetContainerPacketHooks();
