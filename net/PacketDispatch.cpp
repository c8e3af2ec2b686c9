#include "net/ClientSock.h"

#include "app/KVReport.h"
#include "net/ContainerPackets.h"
#include "net/EnterWorldPackets.h"
#include "net/ExtendedPackets.h"
#include "net/Huffman.h"
#include "net/LoginPackets.h"
#include "net/NetHooks.h"
#include "net/ObjectPackets.h"
#include "net/SpeechPackets.h"
#include "net/StatusPackets.h"
#include "net/TargetPackets.h"
#include "net/TradePackets.h"
#include "net/UpperLayerHandlers.h"
#include "net/WorldEditPackets.h"
#include "net/WorldStatePackets.h"

#include <cstring>

namespace {

PacketHandler g_upperHandlers[static_cast<int>(UpperLayerHandler::Count)] = {};

uint8_t ByteAt(PacketSpan packet, size_t i) {
    return i < packet.size() ? packet[i] : 0;
}

// The dispatch switch: every type with a handler.
void CallHandler(PacketSpan packet) {
    switch (packet[0]) {
    case 0x11:
        HandleMobileStatusPacket(packet);
        break;
    case 0x15:
        HandleFollowPacket(packet);
        break;
    case 0x1A:
        HandleWorldItemPacket(packet);
        break;
    case 0x1B:
        HandleLoginConfirmPacket(packet);
        break;
    case 0x1C:
        HandleAsciiSpeechPacket(packet);
        break;
    case 0x1D:
        HandleDeleteObjectPacket(packet);
        break;
    case 0x20:
        HandleUpdatePlayerPacket(packet);
        break;
    case 0x21:
        HandleMoveRejectPacket(packet);
        break;
    case 0x22:
        HandleMoveAckPacket(packet);
        break;
    case 0x23:
        HandleDragAnimationPacket(packet);
        break;
    case 0x24:
        HandleOpenContainerPacket(packet);
        break;
    case 0x25:
        HandleAddToContainerPacket(packet);
        break;
    case 0x27:
        HandlePickUpRejectPacket(packet);
        break;
    case 0x28:
    case 0x29:
        HandleDragDonePacket(packet);
        break;
    case 0x2C:
        HandleDeathStatePacket(packet);
        break;
    case 0x2D:
        HandleMobileAttributesPacket(packet);
        break;
    case 0x2E:
        HandleEquipItemPacket(packet);
        break;
    case 0x2F:
        HandleSwingPacket(packet);
        break;
    case 0x30:
        HandleAttackTargetPacket(packet);
        break;
    case 0x31:
        HandleAttackClearPacket(packet);
        break;
    case 0x38:
        HandlePathfindPacket(packet);
        break;
    case 0x39:
        HandleGroupPacket(packet);
        break;
    case 0x3A:
        HandleSkillsPacket(packet);
        break;
    case 0x3B:
        HandleBuyDonePacket(packet);
        break;
    case 0x3C:
        HandleContainerContentsPacket(packet);
        break;
    case 0x3E:
    case 0x3F:
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x44:
    case 0x45:
        HandleWorldEditPacket(packet);
        break;
    case 0x4E:
        HandlePersonalLightPacket(packet);
        break;
    case 0x4F:
        HandleGlobalLightPacket(packet);
        break;
    case 0x53:
        HandleErrorCodePacket(packet);
        break;
    case 0x54:
        HandleSoundPacket(packet);
        break;
    case 0x55:
        HandleLoginCompletePacket(packet);
        break;
    case 0x56:
        HandleMapPlotPacket(packet);
        break;
    case 0x57:
        HandleRegionPacket(packet);
        break;
    case 0x5B:
        HandleGameTimePacket(packet);
        break;
    case 0x65:
        HandleWeatherPacket(packet);
        break;
    case 0x66:
        HandleBookPagesPacket(packet);
        break;
    case 0x6C:
        HandleTargetRequestPacket(packet);
        break;
    case 0x6D:
        HandleMusicPacket(packet);
        break;
    case 0x6E:
        HandleAnimationPacket(packet);
        break;
    case 0x6F:
        HandleSecureTradePacket(packet);
        break;
    case 0x70:
        HandleEffectPacket(packet);
        break;
    case 0x71:
        HandleBulletinBoardPacket(packet);
        break;
    case 0x72:
        HandleWarModePacket(packet);
        break;
    case 0x74:
        HandleBuyListPacket(packet);
        break;
    case 0x76:
        HandleServerChangePacket(packet);
        break;
    case 0x77:
        HandleMobileMovedPacket(packet);
        break;
    case 0x78:
        HandleMobileAppearPacket(packet);
        break;
    case 0x7B:
        HandleSequencePacket(packet);
        break;
    case 0x7C:
        HandlePickerMenuPacket(packet);
        break;
    case 0x81:
        HandleCharacterSelectPacket(packet);
        break;
    case 0x82:
        HandleLoginDeniedPacket(packet);
        break;
    case 0x85:
        HandleDeleteRefusedPacket(packet);
        break;
    case 0x86:
        HandleCharacterListUpdatePacket(packet);
        break;
    case 0x88:
        HandleOpenPaperdollPacket(packet);
        break;
    case 0x89:
        HandleCorpseEquipmentPacket(packet);
        break;
    case 0x8B:
        HandleSignPacket(packet);
        break;
    case 0x8C:
        HandleServerRelayPacket(packet);
        break;
    case 0x90:
        HandleMapGumpPacket(packet);
        break;
    case 0x92:
        HandleWorldEditPacket(packet);
        break;
    case 0x93:
        HandleBookHeaderPacket(packet);
        break;
    case 0x94:
        HandleWorldEditPacket(packet);
        break;
    case 0x95:
        HandleDyeWindowPacket(packet);
        break;
    case 0x97:
        HandleMovePlayerPacket(packet);
        break;
    case 0x98:
        HandleNameAnswerPacket(packet);
        break;
    case 0x99:
        HandleMultiPlacementPacket(packet);
        break;
    case 0x9A:
        HandleAsciiPromptPacket(packet);
        break;
    case 0x9E:
        HandleSellListPacket(packet);
        break;
    case 0xA1:
        HandleHitsPacket(packet);
        break;
    case 0xA2:
        HandleManaPacket(packet);
        break;
    case 0xA3:
        HandleStaminaPacket(packet);
        break;
    case 0xA5:
        HandleWebPagePacket(packet);
        break;
    case 0xA6:
        HandleTipWindowPacket(packet);
        break;
    case 0xA8:
        HandleServerListPacket(packet);
        break;
    case 0xA9:
        HandleCharacterListPacket(packet);
        break;
    case 0xAA:
        HandleAttackConfirmPacket(packet);
        break;
    case 0xAB:
        HandleTextEntryPacket(packet);
        break;
    case 0xAE:
        CallUpperLayerHandler(UpperLayerHandler::HandleUnicodeSpeech, packet);
        break;
    case 0xAF:
        HandleDeathAnimationPacket(packet);
        break;
    case 0xB0:
        CallUpperLayerHandler(UpperLayerHandler::HandleGenericGumpPacket, packet);
        break;
    case 0xB2:
        CallUpperLayerHandler(UpperLayerHandler::HandleChatMessagePacket, packet);
        break;
    case 0xB3:
        CallUpperLayerHandler(UpperLayerHandler::HandleChatTextPacket, packet);
        break;
    case 0xB4:
        HandleTargetObjectListPacket(packet);
        break;
    case 0xB5:
        CallUpperLayerHandler(UpperLayerHandler::HandleChatPacketB5, packet);
        break;
    case 0xB7:
        HandlePopupHelpPacket(packet);
        break;
    case 0xB8:
        CallUpperLayerHandler(UpperLayerHandler::HandleProfilePacket, packet);
        break;
    case 0xB9:
        HandleFeaturesPacket(packet);
        break;
    case 0xBA:
        HandleQuestArrowPacket(packet);
        break;
    case 0xBC:
        HandleSeasonPacket(packet);
        break;
    case 0xBD:
        HandleClientVersionPacket(packet);
        break;
    case 0xBE:
        HandleAssistVersionPacket(packet);
        break;
    case 0xBF:
        HandleExtendedPacket(packet);
        break;
    case 0xC0:
        HandleHuedEffectPacket(packet);
        break;
    case 0xC1:
        HandleLocalizedMessagePacket(packet);
        break;
    case 0xC2:
        HandleUnicodePromptPacket(packet);
        break;
    case 0xC3:
        CallUpperLayerHandler(UpperLayerHandler::HandleGMPagePacket, packet);
        break;
    case 0xC4:
        HandleHighlightPacket(packet);
        break;
    case 0x5C: // effective only in the god-client mode, which is never on
    case 0x69:
    case 0x6A:
    case 0x73: // the server's echo of the keep-alive
    case 0xBB: // read and without effect
        break;
    default:
        break;
    }
}

} // namespace

void SetUpperLayerHandler(UpperLayerHandler which, PacketHandler handler) {
    if (which < UpperLayerHandler::Count) {
        g_upperHandlers[static_cast<int>(which)] = handler;
    }
}

void CallUpperLayerHandler(UpperLayerHandler which, PacketSpan packet) {
    if (which < UpperLayerHandler::Count && g_upperHandlers[static_cast<int>(which)]) {
        g_upperHandlers[static_cast<int>(which)](packet);
    }
}

void ResetUpperLayerHandlersForTests() {
    for (PacketHandler& h : g_upperHandlers) {
        h = nullptr;
    }
}

void CClientSock::ProcessInput() {
    if (gameMode) {
        size_t out = static_cast<size_t>(inLen);
        const size_t consumed =
            HuffmanDecode(rawBuf, static_cast<size_t>(rawLen), huffBitPos, inBuf, out, kBufferSize);
        std::memmove(rawBuf, rawBuf + consumed, static_cast<size_t>(rawLen) - consumed);
        rawLen -= static_cast<int>(consumed);
        inLen = static_cast<int>(out);
        SplitPackets(inBuf, inLen);
    } else {
        SplitPackets(rawBuf, rawLen);
    }
}

void CClientSock::DropInput(const char* why, unsigned value) {
    KVReport::error("CClientSock::ProcessInput: %s 0x%X; closing the connection.\n", why, value);
    Close();
    DiscardReceived();
    splitFailed = true;
}

void CClientSock::DiscardReceived() {
    rawLen = 0;
    inLen = 0;
    huffBitPos = 0;
    readOffset = 0;
    heldBytes = 0;
    dispatchPaused = 0;
    groupedPackets.count = 0;
    groupedPackets.entries.clear();
}

void CClientSock::SplitPackets(uint8_t* buffer, int& length) {
    splitBuffer = buffer;
    splitFailed = false;
    // Held packets that leave no room for any more bytes, or for the rest of the length of a
    // variable packet behind them, could never be joined by more input: they are released as
    // when a packet does not fit behind them.
    auto heldFillBuffer = [&] {
        return heldBytes > 0 && static_cast<size_t>(length - readOffset) >= kBufferSize;
    };
    for (;;) {
        const int at = readOffset + heldBytes;
        if (at >= length) {
            if (heldFillBuffer()) {
                dispatchPaused = 0;
                ReleaseGroupedPackets();
                continue;
            }
            break;
        }
        const size_t available = static_cast<size_t>(length - at);
        uint8_t* p = buffer + at;
        const uint8_t type = p[0];
        if (!PacketManager::HasRow(type)) {
            DropInput("received a packet of unknown type", type);
            return;
        }
        const uint16_t tableLength = PacketManager::TableLength(type);
        const bool variable = tableLength == kPacketVariable;
        size_t packetLength = tableLength;
        if (variable) {
            if (available < 3) {
                if (heldFillBuffer()) {
                    dispatchPaused = 0;
                    ReleaseGroupedPackets();
                    continue;
                }
                break;
            }
            packetLength = static_cast<size_t>((p[1] << 8) | p[2]);
            if (packetLength < 3 || packetLength > kBufferSize) {
                DropInput("received a packet with a bad length, type", type);
                return;
            }
        }
        // A packet that could never fit behind the held ones releases them first.
        if (static_cast<size_t>(heldBytes) + packetLength > kBufferSize) {
            dispatchPaused = 0;
            ReleaseGroupedPackets();
            continue;
        }
        if (available < packetLength) {
            break; // incomplete: wait for the rest
        }
        if (variable) {
            const uint16_t hostLength = static_cast<uint16_t>(packetLength);
            std::memcpy(p + 1, &hostLength, 2);
        }
        const bool wasPaused = dispatchPaused != 0;
        DispatchPacket(PacketSpan(p, packetLength));
        if (splitFailed) {
            return;
        }
        if (!wasPaused) {
            readOffset += static_cast<int>(packetLength);
        }
    }
    // Compact once: move what is left (held packets first) to the front of the buffer.
    if (readOffset > 0) {
        std::memmove(buffer, buffer + readOffset, static_cast<size_t>(length - readOffset));
        length -= readOffset;
        readOffset = 0;
    }
}

void CClientSock::DispatchPacket(PacketSpan packet) {
    if (packet.empty()) {
        return;
    }
    const uint8_t type = packet[0];
    if (dispatchPaused) {
        if (type != 0x33) {
            GroupPacket(packet);
        } else if (ByteAt(packet, 1) == 0) {
            dispatchPaused = 0;
            heldBytes += 2; // the resume packet goes with the held ones
            ReleaseGroupedPackets();
        } else {
            heldBytes += 2; // a second pause while paused: passed over without effect
        }
        return;
    }
    if (type == 0x33) {
        if (ByteAt(packet, 1) != 0) {
            dispatchPaused = 1;
        }
        return;
    }
    if (GetNetHooks().packetDispatched) {
        GetNetHooks().packetDispatched(packet);
    }
    CallHandler(packet);
}

void CClientSock::GroupPacket(PacketSpan packet) {
    if (!splitBuffer) {
        return;
    }
    const uint8_t* region = splitBuffer + readOffset;
    if (packet.data() < region || packet.data() + packet.size() > splitBuffer + kBufferSize) {
        return;
    }
    GroupedPackets& g = groupedPackets;
    if (g.count == g.capacity) {
        g.entries.reserve(static_cast<size_t>(g.capacity) + 16);
        g.capacity += 16;
    }
    g.entries.push_back(
        {static_cast<uint32_t>(packet.data() - region), static_cast<uint32_t>(packet.size())});
    ++g.count;
    heldBytes += static_cast<int>(packet.size());
}

void CClientSock::ReleaseGroupedPackets() {
    GroupedPackets& g = groupedPackets;
    if (splitBuffer) {
        for (int i = 0; i < g.count; ++i) {
            const GroupedPackets::Entry e = g.entries[static_cast<size_t>(i)];
            DispatchPacket(PacketSpan(splitBuffer + readOffset + e.offset, e.length));
        }
    }
    g.count = 0;
    g.entries.clear();
    readOffset += heldBytes;
    heldBytes = 0;
}
