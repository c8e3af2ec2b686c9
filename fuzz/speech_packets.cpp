// Server speech, prompt, menu and text-window packets of any contents, handed to their handlers
// as the dispatcher would: the speech types, the names, the texts with or without terminators,
// the numbered-message arguments, the picker rows and the tip text. Speakers exist for a few
// serials so that barks are made over objects as well as at the bottom of the game view.
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "fuzz/FuzzUserRoot.h"
#include "gump/CGumpManager.h"
#include "handlers/SpeechPackets.h"
#include "platform/Registry.h"
#include "platform/Spawn.h"
#include "render/UnicodeFont.h"
#include "windows/CBarkGump.h"
#include "windows/TextManager.h"
#include "world/CObj.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

constexpr void (*kHandlers[])(PacketSpan) = {
    HandleAsciiSpeechPacket, HandleUnicodeSpeechPacket, HandleLocalizedMessagePacket,
    HandleAsciiPromptPacket, HandleUnicodePromptPacket, HandleNameAnswerPacket,
    HandlePickerMenuPacket,  HandleTextEntryPacket,     HandleTipWindowPacket,
    HandleSignPacket,        HandlePopupHelpPacket,     HandleWebPagePacket,
};
constexpr uint8_t kTypes[] = {0x1C, 0xAE, 0xC1, 0x9A, 0xC2, 0x98, 0x7C, 0xAB, 0xA6, 0x8B, 0xB7, 0xA5};

std::vector<uint8_t> emptyFont(UNICODE_FONT_TABLE_BYTES, 0);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // An empty install, so that the tip and notice numbers can be saved.
        const std::filesystem::path& root = fuzzsupport::UseTemporaryUserRoot("speech");
        std::filesystem::create_directories(root / "install");
        std::filesystem::create_directories(platform::ConfigDir());
        platform::Registry::Set("ExePath", (root / "install").string() + "/");
        KVReport::SetObserver([](const std::string&, const std::string&) {});
        FileManager::startup();
        for (int font = 0; font < 3; ++font) {
            UnicodeSetFontData(font, emptyFont.data(), emptyFont.size());
        }
        platform::SetSpawnerForTests([](const std::string&, const std::vector<std::string>&) {
            return std::optional<platform::ProcessId>();
        });
        TextManager::startup();
        // Speakers with serials 1 and 2 (a mobile and an item).
        (new CMobile(1, 400, 0))->rect = Rect{300, 200, 340, 260};
        (new CDynamicObj(2, 0x0EED, 0))->rect = Rect{100, 100, 120, 120};
        return true;
    }();
    (void)ready;
    // Each packet: a handler byte, a 16-bit body length, the body.
    for (size_t at = 0; at + 3 <= size;) {
        const size_t which = data[at] % std::size(kHandlers);
        const size_t length =
            std::min<size_t>(static_cast<size_t>(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        std::vector<uint8_t> packet{kTypes[which], 0, 0};
        packet.insert(packet.end(), data + at + 3, data + at + 3 + length);
        packet[1] = static_cast<uint8_t>(packet.size());
        packet[2] = static_cast<uint8_t>(packet.size() >> 8);
        kHandlers[which](packet);
        at += 3 + length;
    }
    DeleteAllBarksForTests();
    CGumpManager::CloseAllGumps();
    TextManager::ResetForTests();
    return 0;
}
