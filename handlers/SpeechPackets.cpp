/*
 * Decodes the packets for speech, prompts, menus, tips, signs, popup help and web pages and hands
 * the results to the display code. The handlers start from BodyReader, read their fixed fields in
 * wire order and check the reader before they change anything; trailing text is read after that
 * check and may be empty. Speech goes straight to ShowSpeech or ShowUnicodeSpeech and prompts are
 * stored in serverPrompt. Menus, text entries, tips and name answers leave through
 * speechWindowHooks, which has to be filled before such a packet can have an effect on screen.
 */
#include "handlers/SpeechPackets.h"

#include "app/ByteReader.h"
#include "app/CUnicodeString.h"
#include "app/Config.h"
#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "app/ShellServices.h"
#include "gump/CGumpManager.h"
#include "gump/CHelpTextGump.h"
#include "gump/CInputWindow.h"
#include "gump/MouseManager.h"
#include "gump/SimpleGumps.h"
#include "platform/Spawn.h"
#include "render/FontManager.h"
#include "render/FramePresentation.h"
#include "windows/SpeechDisplay.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBodyOffset = 3; // type byte and the 16-bit length
constexpr size_t kLanguageBytes = 4;
constexpr size_t kMaxAsciiSpeech = 0xFFFF; // a packet holds no more

SpeechWindowHooks speechWindowHooks;

// The seek is not checked here. Callers do their reads first and test Ok() afterwards, which
// covers a packet shorter than three bytes too.
ByteReader BodyReader(PacketSpan packet) {
    ByteReader r(packet.data(), packet.size());
    r.Seek(kBodyOffset);
    return r;
}

// A fixed field of n bytes as text, up to its first zero byte.
std::string FixedText(ByteReader& r, size_t n) {
    std::string out;
    // A field that does not fit gives an empty string. The skip is still made, so that the failure
    // stays with the reader and the caller's ShortPacket check can drop the packet.
    if (!r.Has(n)) {
        r.Skip(n);
        return out;
    }
    const char* p = reinterpret_cast<const char*>(r.Current());
    out.assign(p, strnlen(p, n));
    r.Skip(n);
    return out;
}

// 8-bit text up to a zero byte, the end of the packet or max bytes.
std::string TerminatedText(ByteReader& r, size_t max) {
    // With n capped at what remains, the field fits, so missing trailing text gives an empty
    // string and not a short packet. The reader moves over all n bytes, not just to the zero.
    const size_t n = std::min(r.Remaining(), max);
    std::string out = FixedText(r, n);
    return out;
}

// UTF-16 text in the given byte order up to a zero unit, the end of the packet (an odd last
// byte is not a unit) or max units.
std::u16string WideText(ByteReader& r, size_t max, bool bigEndian) {
    std::u16string out;
    // Has(2) is asked before each unit, so running out of bytes ends the text without failing the
    // reader.
    while (out.size() < max && r.Has(2)) {
        const char16_t unit = bigEndian ? r.U16BE() : r.U16LE();
        if (unit == 0) {
            break;
        }
        out.push_back(unit);
    }
    return out;
}

// True means the caller must return at once. One call after a run of reads is enough, because a
// failed read is remembered by the reader.
bool ShortPacket(const ByteReader& r, const char* handler) {
    if (r.Ok()) {
        return false;
    }
    KVReport::warning("%s: packet too short, dropped.\n", handler);
    return true;
}

struct SpeechHeader {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t type = 0;
    uint16_t hue = 0;
    uint16_t font = 0;
};

SpeechHeader ReadSpeechHeader(ByteReader& r) {
    SpeechHeader h;
    h.serial = r.U32BE();
    h.graphic = r.U16BE();
    h.type = r.U8();
    h.hue = r.U16BE();
    h.font = r.U16BE();
    return h;
}

// All three fields are read before serverPrompt is touched, so a short packet leaves an earlier
// prompt as it was. A complete one replaces it, whether or not it was still pending.
void ReadPrompt(PacketSpan packet, bool unicode, const char* handler) {
    ByteReader r = BodyReader(packet);
    const uint32_t serial = r.U32BE();
    const uint32_t id = r.U32BE();
    r.U32BE(); // type, not used
    if (ShortPacket(r, handler)) {
        return;
    }
    serverPrompt.pending = true;
    serverPrompt.unicode = unicode;
    serverPrompt.serial = serial;
    serverPrompt.id = id;
}

bool HasOpenSign(const CObj* object) {
    // Without an object there is nothing to match by, and comparing null with pOwner would find
    // any sign that has no owner.
    if (!object) {
        return false;
    }
    // The guard ends the walk after 99999 gumps, so a list that loops back on itself cannot hang
    // the client.
    int guard = 0;
    for (CGump* g = CGumpManager::pHead; g && ++guard < 100000; g = g->pNext) {
        if (g->IsSignGump() && g->pOwner == object) {
            return true;
        }
    }
    return false;
}

} // namespace

// Returns the one shared instance by reference; a hook set through it takes effect with the next
// packet.
SpeechWindowHooks& GetSpeechWindowHooks() {
    return speechWindowHooks;
}

void ResetSpeechWindowHooks() {
    speechWindowHooks = SpeechWindowHooks{};
}

void HandleAsciiSpeechPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    const SpeechHeader h = ReadSpeechHeader(r);
    std::string name = FixedText(r, kPacketNameLength);
    if (ShortPacket(r, "HandleAsciiSpeechPacket")) {
        return;
    }
    std::string text = TerminatedText(r, kMaxAsciiSpeech);
    // ShowSpeech is given a writable, terminated copy; the added zero also makes an empty text a
    // valid string.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    ShowSpeech(h.serial, h.type, h.hue, h.font, name.c_str(), buffer.data());
}

void HandleUnicodeSpeechPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    const SpeechHeader h = ReadSpeechHeader(r);
    // Three letters are read into four zeroed bytes, so the code is terminated whatever the packet
    // holds. The fourth byte on the wire is skipped, not copied.
    char language[kLanguageBytes] = {};
    r.Bytes(language, 3);
    r.Skip(1);
    std::string name = FixedText(r, kPacketNameLength);
    if (ShortPacket(r, "HandleUnicodeSpeech")) {
        return;
    }
    std::u16string text = WideText(r, kMaxSpeechUnits, true);
    ShowUnicodeSpeech(h.serial, h.graphic, h.type, h.hue, h.font, language, name.c_str(), text.data());
}

void HandleLocalizedMessagePacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    const SpeechHeader h = ReadSpeechHeader(r);
    const int32_t number = static_cast<int32_t>(r.U32BE());
    std::string name = FixedText(r, kPacketNameLength);
    if (ShortPacket(r, "HandleLocalizedMessagePacket")) {
        return;
    }
    // The arguments come in little-endian units.
    const std::u16string arguments = WideText(r, kMaxSpeechUnits, false);
    CUnicodeString message;
    // The plain text for the number is fetched first and stands when there are no arguments. With
    // arguments, the second call fills the same message again.
    LanguageManager::getClilocString(message, number);
    if (!arguments.empty()) {
        LanguageManager::getClilocStringWithArgs(message, arguments.c_str(), number);
    }
    std::u16string text;
    // The copy ends at a null buffer, at the terminator or at 1023 characters, whichever comes
    // first.
    for (const char16_t* p = message.GetBuffer(); p && *p && text.size() < kMaxLocalizedLength; ++p) {
        text.push_back(*p);
    }
    const char* code = LanguageManager::getUserLanguageCodeString();
    char language[kLanguageBytes] = {};
    // The user's language stands in for the one this packet does not carry. A null code leaves the
    // language empty, and a longer one is cut to three letters.
    if (code) {
        std::memcpy(language, code, strnlen(code, 3));
    }
    ShowUnicodeSpeech(h.serial, h.graphic, h.type, h.hue, h.font, language, name.c_str(), text.data());
}

void HandleAsciiPromptPacket(PacketSpan packet) {
    ReadPrompt(packet, false, "HandleAsciiPromptPacket");
}

void HandleUnicodePromptPacket(PacketSpan packet) {
    ReadPrompt(packet, true, "HandleUnicodePromptPacket");
}

void HandleNameAnswerPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    r.U32BE(); // serial, not used
    if (ShortPacket(r, "HandleNameAnswerPacket")) {
        return;
    }
    const std::string name = TerminatedText(r, kMaxAsciiSpeech);
    SpeechWindowHooks& hooks = speechWindowHooks;
    if (hooks.nameAnswer) {
        // The callback is moved out and the hook emptied before the call. A callback that sets a
        // new name request would otherwise have it wiped out on return; the explicit nullptr is
        // needed because a moved-from std::function has no defined content.
        auto answer = std::move(hooks.nameAnswer);
        hooks.nameAnswer = nullptr;
        answer(name);
    }
}

void HandlePickerMenuPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    PickerMenu menu;
    menu.serial = r.U32BE();
    menu.menuId = r.U16BE();
    const uint8_t questionLength = r.U8();
    menu.question = FixedText(r, questionLength);
    const uint8_t count = r.U8();
    // The loop stops at the first entry that runs past the packet, so a large count costs nothing.
    // ShortPacket then drops the whole menu, not just that entry.
    for (int i = 0; i < count && r.Ok(); ++i) {
        PickerMenu::Entry e;
        e.graphic = r.U16BE();
        e.hue = r.U16BE();
        const uint8_t length = r.U8();
        e.text = FixedText(r, length);
        menu.entries.push_back(std::move(e));
    }
    if (ShortPacket(r, "HandlePickerMenuPacket")) {
        return;
    }
    // The first entry alone decides the kind: graphic 0 means a list of strings, anything else a
    // list of objects. A menu with no entries goes to the string picker.
    const bool objects = !menu.entries.empty() && menu.entries.front().graphic != 0;
    const auto& open = objects ? speechWindowHooks.openObjectPicker : speechWindowHooks.openStringPicker;
    if (open) {
        open(menu);
    } else {
        KVReport::warning("HandlePickerMenuPacket: no picker window, menu %u dropped.\n", menu.menuId);
    }
}

void HandleTextEntryPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    TextEntryRequest request;
    request.serial = r.U32BE();
    request.entryId = r.U16BE();
    const uint16_t titleLength = r.U16BE();
    request.title = FixedText(r, titleLength);
    request.cancelAllowed = r.U8() != 0;
    request.style = r.U8();
    request.maximum = r.U32BE();
    r.U16BE(); // description length, not used
    if (ShortPacket(r, "HandleTextEntryPacket")) {
        return;
    }
    // The description is taken from the rest of the packet up to a zero byte, so its declared
    // length does not matter.
    request.description = TerminatedText(r, kMaxAsciiSpeech);
    if (speechWindowHooks.openStringQuery) {
        speechWindowHooks.openStringQuery(request);
    } else {
        KVReport::warning("HandleTextEntryPacket: no text entry window, entry %u dropped.\n",
                          request.entryId);
    }
}

std::vector<std::string> BreakTipText(const std::string& source) {
    std::string text = source;
    // Carriage returns count as line breaks of their own: "a\r\nb" gives three lines, "a", an
    // empty one and "b". An empty text gives one empty line.
    std::replace(text.begin(), text.end(), '\r', '\n');
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size() && lines.size() < kMaxTipLines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string piece = text.substr(start, end - start);
        while (lines.size() < kMaxTipLines) {
            // FindBreak gives the index of the last character that stays on the line: 9 puts
            // characters 0 to 9 on it and leaves the rest for the next pass. With the font not
            // loaded, -1 keeps the piece whole.
            const int brk = FontManager::IsFontLoaded(kTipFont) && !piece.empty()
                                ? FontManager::FindBreak(kTipFont, piece.c_str(), kTipWrapWidth)
                                : -1;
            if (brk < 0 || static_cast<size_t>(brk) + 1 >= piece.size()) {
                lines.push_back(piece.substr(0, kMaxTipLineLength));
                break;
            }
            lines.push_back(piece.substr(0, std::min(static_cast<size_t>(brk) + 1, kMaxTipLineLength)));
            // At least one character goes in each pass, so the loop ends. The full width is
            // removed even when the stored line was cut to 79 characters.
            piece.erase(0, static_cast<size_t>(brk) + 1);
        }
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

void HandleTipWindowPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    const uint8_t kind = r.U8();
    const uint32_t number = r.U32BE();
    const uint16_t length = r.U16BE();
    if (ShortPacket(r, "HandleTipWindowPacket")) {
        return;
    }
    // A declared length beyond the packet's end is cut to what is there; the tip is still shown.
    const std::string text = FixedText(r, std::min<size_t>(length, r.Remaining()));
    const std::string numberText = std::to_string(number);
    // A kind 1 text no newer than the stored number is recorded but not shown: with CurrentVer at
    // 12, number 12 stops here and 13 opens the window. The comparison is made in 64 bits, because
    // in 32 bits a negative CurrentVer would turn into a huge unsigned value.
    if (kind == 1 && static_cast<int64_t>(number) <= settings.CurrentVer) {
        settings.CurrentVer = static_cast<int>(number);
        saveConfigDirective(kCurrentVerKey, numberText.c_str());
        return;
    }
    if (speechWindowHooks.openTips) {
        speechWindowHooks.openTips(BreakTipText(text), kind == 0);
    }
    if (kind == 0) {
        settings.LastTip = static_cast<int>(number);
        saveConfigDirective(kLastTipKey, numberText.c_str());
    } else if (kind == 1) {
        settings.CurrentVer = static_cast<int>(number);
        saveConfigDirective(kCurrentVerKey, numberText.c_str());
    }
}

void HandleSignPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    const uint32_t serial = r.U32BE();
    const uint16_t art = r.U16BE();
    const uint16_t titleLength = r.U16BE();
    const std::string title = FixedText(r, titleLength);
    r.U16BE(); // text length, not used
    if (ShortPacket(r, "HandleSignPacket")) {
        return;
    }
    const std::string text = TerminatedText(r, kMaxAsciiSpeech);
    // The object may be unknown; the sign is then opened without an owner, and HasOpenSign cannot
    // hold back a second one.
    CObj* object = CObjectManager::FindObject(serial);
    if (HasOpenSign(object)) {
        return;
    }
    auto* sign = new CSignGump(kSignX, kSignY, art, title.c_str(), text.c_str(), object);
    CGumpManager::AddGump(sign, nullptr);
}

void HandlePopupHelpPacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    const uint32_t serial = r.U32BE();
    if (ShortPacket(r, "HandlePopupHelpPacket")) {
        return;
    }
    // Half the remaining bytes is the most units there can be: 7 bytes allow 3, and the odd one is
    // left.
    const std::u16string text = WideText(r, r.Remaining() / 2, true);
    if (!CObjectManager::FindObject(serial)) {
        return;
    }
    CGumpManager::InitPopupHelp();
    if (!settings.PopupHelpEnabled) {
        return;
    }
    // One help window exists at a time. With PopupHelpPersistant the open one stays and the new
    // text is dropped; otherwise the old window is deleted and the pointer cleared, since the
    // creation below may give none.
    if (CGumpManager::helpTextGump) {
        if (settings.PopupHelpPersistant) {
            return;
        }
        delete CGumpManager::helpTextGump;
        CGumpManager::helpTextGump = nullptr;
    }
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    CGump* help = speechWindowHooks.createHelpText
                      ? speechWindowHooks.createHelpText(text, mx, my)
                      : new CHelpTextGump(mx, my, kHelpTextWidth, kHelpTextHeight, text.c_str());
    if (!help) {
        return;
    }
    CGumpManager::helpTextGump = help;
    // Move gets the negated half sizes, -80 and -50 for a window of 160 x 100.
    if (!settings.PopupHelpSticky) {
        help->Move(-help->width / 2, -help->height / 2, false);
    }
}

void HandleWebPagePacket(PacketSpan packet) {
    ByteReader r = BodyReader(packet);
    if (!r.Ok()) {
        return;
    }
    const std::string address = TerminatedText(r, r.Remaining());
    // Only web addresses are opened, and never through a shell.
    if (address.size() > kMaxWebAddress || !platform::IsWebAddress(address)) {
        KVReport::warning("HandleWebPagePacket: not a web address, ignored.\n");
        return;
    }
    // A page the launch limits refuse leaves full screen as it is (OpenWebPage logs why).
    if (WebPageLaunchAllowed(address)) {
        LeaveFullScreen();
    }
    OpenWebPage(address);
}
