/*
 * Connects packet type bytes to the functions that handle them. A constant table pairs the two,
 * and RegisterPacketHandlers walks it once, passing each pair to SetPacketHandler; after that the
 * dispatch works from its own table and this one is not consulted again. A new handler needs its
 * header included here and a row in the table, otherwise its packets never reach it. No type
 * occurs twice, so the order of the rows has no effect and the grouping only helps the reader.
 */
#include "handlers/RegisterPacketHandlers.h"

#include "handlers/ChatPackets.h"
#include "handlers/ContainerPackets.h"
#include "handlers/EnterWorldPackets.h"
#include "handlers/ExtendedPackets.h"
#include "handlers/GMPagePackets.h"
#include "handlers/GumpPackets.h"
#include "handlers/LoginPackets.h"
#include "handlers/ObjectPackets.h"
#include "handlers/ProfilePackets.h"
#include "handlers/SkillPackets.h"
#include "handlers/SpeechPackets.h"
#include "handlers/StatusPackets.h"
#include "handlers/TargetPackets.h"
#include "handlers/TradePackets.h"
#include "handlers/WorldEditPackets.h"
#include "handlers/WorldStatePackets.h"
#include "net/PacketHandlers.h"

namespace {

// One row of the table. Both members are compile-time constants, so the table is ready before any
// code runs and does not depend on the order in which static objects are set up.
struct Registration {
    // The packet's first byte. Brace initialisation refuses a constant above 0xFF here, so a
    // mistyped type such as 0x1BF stops the build instead of being cut to 0xBF.
    uint8_t type;
    // A plain function, with no object or state attached. Several types may share one: 0x28 and
    // 0x29 both go to HandleDragDonePacket, and ten types go to HandleWorldEditPacket. As a
    // handler gets the whole packet with the type byte first, a shared one can still tell them
    // apart.
    PacketHandler handler;
};

// Every server packet with a handler of its own, by handler group. Not registered, so without
// effect: 0x5C (it acts only in the god-client mode, which is never on), 0x69, 0x6A, 0x73 and 0xBB.
constexpr Registration kRegistrations[] = {
    // LoginPackets
    {0x53, HandleErrorCodePacket},
    {0x81, HandleCharacterSelectPacket},
    {0x82, HandleLoginDeniedPacket},
    {0x85, HandleDeleteRefusedPacket},
    {0x86, HandleCharacterListUpdatePacket},
    {0x8C, HandleServerRelayPacket},
    {0xA8, HandleServerListPacket},
    {0xA9, HandleCharacterListPacket},
    // EnterWorldPackets
    {0x1B, HandleLoginConfirmPacket},
    {0x55, HandleLoginCompletePacket},
    {0x76, HandleServerChangePacket},
    {0xB9, HandleFeaturesPacket},
    {0xBD, HandleClientVersionPacket},
    {0xBE, HandleAssistVersionPacket},
    // ObjectPackets
    {0x1A, HandleWorldItemPacket},
    {0x1D, HandleDeleteObjectPacket},
    {0x20, HandleUpdatePlayerPacket},
    {0x21, HandleMoveRejectPacket},
    {0x22, HandleMoveAckPacket},
    {0x2E, HandleEquipItemPacket},
    {0x38, HandlePathfindPacket},
    {0x6E, HandleAnimationPacket},
    {0x77, HandleMobileMovedPacket},
    {0x78, HandleMobileAppearPacket},
    {0x89, HandleCorpseEquipmentPacket},
    {0x97, HandleMovePlayerPacket},
    {0xAF, HandleDeathAnimationPacket},
    {0xC4, HandleHighlightPacket},
    // ContainerPackets
    {0x23, HandleDragAnimationPacket},
    {0x24, HandleOpenContainerPacket},
    {0x25, HandleAddToContainerPacket},
    {0x27, HandlePickUpRejectPacket},
    {0x28, HandleDragDonePacket},
    {0x29, HandleDragDonePacket},
    {0x3C, HandleContainerContentsPacket},
    // StatusPackets
    {0x11, HandleMobileStatusPacket},
    {0x15, HandleFollowPacket},
    {0x2C, HandleDeathStatePacket},
    {0x2D, HandleMobileAttributesPacket},
    {0x2F, HandleSwingPacket},
    {0x30, HandleAttackTargetPacket},
    {0x31, HandleAttackClearPacket},
    {0x39, HandleGroupPacket},
    {0x3A, HandleSkillsPacket},
    {0x72, HandleWarModePacket},
    {0xA1, HandleHitsPacket},
    {0xA2, HandleManaPacket},
    {0xA3, HandleStaminaPacket},
    {0xAA, HandleAttackConfirmPacket},
    // SpeechPackets
    {0x1C, HandleAsciiSpeechPacket},
    {0x7C, HandlePickerMenuPacket},
    {0x8B, HandleSignPacket},
    {0x98, HandleNameAnswerPacket},
    {0x9A, HandleAsciiPromptPacket},
    {0xA5, HandleWebPagePacket},
    {0xA6, HandleTipWindowPacket},
    {0xAB, HandleTextEntryPacket},
    {0xAE, HandleUnicodeSpeechPacket},
    {0xB7, HandlePopupHelpPacket},
    {0xC1, HandleLocalizedMessagePacket},
    {0xC2, HandleUnicodePromptPacket},
    // WorldStatePackets
    {0x4E, HandlePersonalLightPacket},
    {0x4F, HandleGlobalLightPacket},
    {0x54, HandleSoundPacket},
    {0x56, HandleMapPlotPacket},
    {0x57, HandleRegionPacket},
    {0x5B, HandleGameTimePacket},
    {0x65, HandleWeatherPacket},
    {0x6D, HandleMusicPacket},
    {0x70, HandleEffectPacket},
    {0x7B, HandleSequencePacket},
    {0x90, HandleMapGumpPacket},
    {0xBA, HandleQuestArrowPacket},
    {0xBC, HandleSeasonPacket},
    {0xC0, HandleHuedEffectPacket},
    // TargetPackets
    {0x6C, HandleTargetRequestPacket},
    {0x99, HandleMultiPlacementPacket},
    {0xB4, HandleTargetObjectListPacket},
    // TradePackets
    {0x3B, HandleBuyDonePacket},
    {0x66, HandleBookPagesPacket},
    {0x6F, HandleSecureTradePacket},
    {0x71, HandleBulletinBoardPacket},
    {0x74, HandleBuyListPacket},
    {0x88, HandleOpenPaperdollPacket},
    {0x93, HandleBookHeaderPacket},
    {0x95, HandleDyeWindowPacket},
    {0x9E, HandleSellListPacket},
    // ProfilePackets
    {0xB8, HandleProfilePacket},
    // GumpPackets
    {0xB0, HandleGenericGumpPacket},
    // ExtendedPackets
    {0xBF, HandleExtendedPacket},
    // ChatPackets
    {0xB2, HandleChatMessagePacket},
    {0xB3, HandleChatTextPacket},
    {0xB5, HandleChatPacketB5},
    // GMPagePackets
    {0xC3, HandleGMPagePacket},
    // WorldEditPackets
    {0x3E, HandleWorldEditPacket},
    {0x3F, HandleWorldEditPacket},
    {0x40, HandleWorldEditPacket},
    {0x41, HandleWorldEditPacket},
    {0x42, HandleWorldEditPacket},
    {0x43, HandleWorldEditPacket},
    {0x44, HandleWorldEditPacket},
    {0x45, HandleWorldEditPacket},
    {0x92, HandleWorldEditPacket},
    {0x94, HandleWorldEditPacket},
};

} // namespace

// Must run before the first server packet is dispatched, because until then none of these types
// has been given its handler. It takes no arguments and reports nothing back.
void RegisterPacketHandlers() {
    for (const Registration& r : kRegistrations) {
        // Only the types in the table are touched; for the others the dispatch keeps whatever it
        // had.
        SetPacketHandler(r.type, r.handler);
    }
}
