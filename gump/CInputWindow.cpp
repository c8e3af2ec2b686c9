#include "gump/CInputWindow.h"

#include "app/CharData.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/ClientSock.h"
#include "net/SpeechBuilders.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/UnicodeFont.h"
#include "render/UnicodeText.h"
#include "world/CPlayerMobile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

CInputWindow* pInputWindow = nullptr;
ServerPrompt serverPrompt;

namespace {

InputLineHooks inputLineHooks;

constexpr char16_t kCaret = u'_';
constexpr int kUnicodeLineColourIndex = 30;
constexpr uint16_t kOutlineColour = 1;
constexpr size_t kPacketBufferSize = 0xFFFF;

struct SlashCommand {
    int type;
    const char* keyword;
};

// The slash keywords; rows without an action of their own send the line to the party.
constexpr SlashCommand kSlashCommands[] = {
    {216, "con"},        {217, "sw"},      {218, "next"},    {219, "done"},       {238, "dis"},
    {10, "who"},         {11, "where"},    {20, "query"},    {201, "fullscreen"}, {199, "action"},
    {202, "helpme"},     {203, "version"}, {204, "a"},       {220, "rem"},        {221, "add"},
    {222, "quit"},       {223, "accept"},  {224, "decline"}, {225, " "},          {226, "list"},
    {227, "1"},          {228, "2"},       {229, "3"},       {230, "4"},          {231, "5"},
    {232, "6"},          {233, "7"},       {234, "8"},       {235, "9"},          {236, "10"},
    {237, "transworld"},
};
constexpr int kSlashRemove = 220;
constexpr int kSlashAdd = 221;
constexpr int kSlashQuit = 222;
constexpr int kSlashAccept = 223;
constexpr int kSlashDecline = 224;
constexpr int kSlashBlank = 225;
constexpr int kSlashList = 226;
constexpr int kSlashFirstMember = 227;
constexpr int kSlashLastMember = 236;

std::u16string Widen(const std::string& s) {
    std::u16string out;
    for (char c : s) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return out;
}

// The characters below 128 only.
std::string NarrowLow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 128) {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

void SendBuilt(const std::function<void(PacketSpan)>& build) {
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(kPacketBufferSize);
    build(buffer);
    pClientSock->SendPacket(buffer);
}

uint32_t PlayerSerial() {
    return pPlayerObject ? pPlayerObject->serial : 0;
}

bool PlayerIsGm() {
    return pPlayerObject && pPlayerObject->graphic == CInputWindow::kGmBody;
}

bool InParty() {
    return inputLineHooks.inParty && inputLineHooks.inParty();
}

void SystemLine(const char* text) {
    if (inputLineHooks.systemMessage) {
        inputLineHooks.systemMessage(text);
    }
}

void NoteToSelf(const std::string& text) {
    if (inputLineHooks.noteToSelf) {
        inputLineHooks.noteToSelf("Note to self: " + text);
    }
}

std::vector<uint16_t>& SharedPixels() {
    static std::vector<uint16_t> pixels;
    return pixels;
}

} // namespace

InputLineHooks& GetInputLineHooks() {
    return inputLineHooks;
}

void ResetInputLineHooks() {
    inputLineHooks = InputLineHooks{};
}

std::string NextWordLower(const std::string& source, std::string& word) {
    size_t at = source.find_first_not_of(' ');
    word.clear();
    if (at == std::string::npos) {
        return {};
    }
    while (at < source.size() && source[at] != ' ') {
        char c = source[at++];
        word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (at < source.size()) {
        ++at; // one blank
    }
    return source.substr(at);
}

// ---- the line gump ----

CInputGump::CInputGump(const std::u16string& text, int hue, int font, bool unicode)
    : CGump(0, GraphicManager::getGameplayWindowPixelHeight(), nullptr, nullptr, 1, 0, 0) {
    gumpName = "input gump";
    CGumpManager::AddGump(this, nullptr);
    if (unicode) {
        RedrawUnicode(text, hue, font);
    } else {
        std::string narrow;
        for (char16_t c : text) {
            narrow.push_back(static_cast<char>(c & 0xFF));
        }
        Redraw(narrow, hue, font);
    }
}

void CInputGump::Redraw(const std::string& line, int hue, int font) {
    BringToFront(true);
    std::string drawn = line;
    if (settings.FrameCounter) {
        const uint32_t now = platform::GetClock().TickCount();
        const uint32_t elapsed = now - lastRedraw;
        lastRedraw = now;
        char fps[32];
        std::snprintf(fps, sizeof fps, "%3u fps ", elapsed ? 1000u / elapsed : 0u);
        drawn = fps + line;
    }
    shown = Widen(drawn);
    if (!FontManager::IsFontLoaded(font)) {
        return;
    }
    int w = 0;
    int h = 0;
    int baseline = 0;
    FontManager::GetStringInfo(font, drawn.empty() ? " " : drawn.c_str(), w, h, baseline);
    w = std::max(w, 2);
    h = std::max(h, 1);
    width = w;
    height = h;
    x = 0;
    y = GraphicManager::getGameplayWindowPixelHeight() - h;
    const size_t bytes = static_cast<size_t>(w) * h * 2 + 4;
    std::vector<uint16_t>& pixels = SharedPixels();
    if (pixels.size() * 2 < bytes) {
        pixels.resize((bytes + 1) / 2);
        KVReport::message("CInputGump::Redraw: %d bytes of pixelFrameMemory at address %p\n",
                          static_cast<int>(bytes), static_cast<void*>(pixels.data()));
    }
    Bitmap16* picture = CreateFrame(0, w, h);
    const Rect clip{0, 0, w, h};
    FontManager::DrawString(0, baseline, font, hue, drawn.c_str(), picture->Pixels(), w, clip);
}

void CInputGump::RedrawUnicode(const std::u16string& line, int hue, int) {
    BringToFront(true);
    shown = line;
    int w = 0;
    int h = 0;
    int zero = 0;
    UnicodeCalcInfo(line.empty() ? u" " : line.c_str(), w, h, zero);
    w += 2;
    h += 2;
    width = w;
    height = h;
    x = 0;
    y = GraphicManager::getGameplayWindowPixelHeight() - h;
    const size_t bytes = static_cast<size_t>(w) * h * 2 + 4;
    std::vector<uint16_t>& pixels = SharedPixels();
    if (pixels.size() * 2 < bytes) {
        pixels.resize((bytes + 1) / 2);
        KVReport::message("CInputGump::RedrawUnicode: %d bytes of pixelFrameMemory at address %p\n",
                          static_cast<int>(bytes), static_cast<void*>(pixels.data()));
    }
    Bitmap16* picture = CreateFrame(0, w, h);
    const Rect clip{0, 0, w, h};
    // Colour 30 of hue record hue (not hue - 1).
    uint16_t colour = HueManager::Record(std::max(hue, 0)).colors[kUnicodeLineColourIndex];
    if (colour == 0 || colour == kOutlineColour) {
        colour = 0x7FFF;
    }
    UnicodeDrawString(picture->Pixels(), w, line.c_str(), 1, 1, colour, clip);
    for (int yy = 1; yy < h - 1; ++yy) {
        for (int xx = 1; xx < w - 1; ++xx) {
            const uint16_t p = picture->At(xx, yy);
            if (p == 0 || p == kOutlineColour) {
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (picture->At(xx + dx, yy + dy) == 0) {
                        picture->At(xx + dx, yy + dy) = kOutlineColour;
                    }
                }
            }
        }
    }
}

void CInputGump::HandleLButtonDown(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}
void CInputGump::HandleLButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}
void CInputGump::HandleRButtonDown(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}
void CInputGump::HandleRButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

// ---- the speech line ----

CInputWindow::CInputWindow() {
    KVReport::message("CInputWindow::CInputWindow(): begin.\n");
}

CInputWindow::~CInputWindow() = default;

std::string CInputWindow::Line() const {
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

void CInputWindow::Clear() {
    text.clear();
    mode = kSay;
}

void CInputWindow::SetSpeechMode(int newMode) {
    mode = newMode;
}

bool CInputWindow::Accepts(char16_t c) const {
    if (static_cast<int>(text.size()) >= kMaxLength) {
        return false;
    }
    int w = 0;
    if (settings.UnicodeSpeech) {
        if (!UnicodeHasGlyph(c)) {
            return false;
        }
        int h = 0;
        int zero = 0;
        UnicodeCalcInfo(text.c_str(), w, h, zero);
    } else {
        if (c > 0xFF || !FontManager::HasGlyph(kLineFont, c)) {
            return false;
        }
        int h = 0;
        int baseline = 0;
        FontManager::GetStringInfo(kLineFont, Line().c_str(), w, h, baseline);
    }
    return w < kMaxWidth;
}

void CInputWindow::HandleChar(int code) {
    if (!inGameFlag) {
        return;
    }
    if (swallowNext) {
        swallowNext = false;
        return;
    }
    const char16_t c = static_cast<char16_t>(code & 0xFFFF);
    if (c == 8) {
        if (!text.empty()) {
            text.pop_back();
            if (text.empty()) {
                mode = kSay;
            }
        }
        Redraw();
        return;
    }
    if (c == 10 || c == 13) {
        if (!text.empty()) {
            Send();
        }
        return;
    }
    if (c < 32) {
        return;
    }
    if (c == u' ' && text.size() == 1) {
        const char16_t first = text[0];
        const int chosen = first == u'!'    ? kYell
                           : first == u'\'' ? kSay
                           : first == u':'  ? kEmote
                           : first == u';'  ? kWhisper
                                            : -1;
        if (chosen >= 0) {
            mode = chosen;
            text.clear();
            Redraw();
            return;
        }
    }
    if (text.empty() && c == u'/') {
        mode = kParty;
        Redraw();
        return;
    }
    if (text.empty() && (c == u'.' || c == u'=') && PlayerIsGm()) {
        mode = kGmCommand;
        Redraw();
        return;
    }
    if (Accepts(c)) {
        text.push_back(c);
        Redraw();
    }
}

void CInputWindow::Send() {
    lastText = text;
    lastMode = mode;
    if (serverPrompt.pending) {
        if (settings.UnicodeSpeech) {
            SendPromptReplyW(1, text);
        } else {
            SendPromptReply(1, Line());
        }
        return;
    }
    if (mode == kParty) {
        HandleSlashLine();
    } else if (mode == kGmCommand) {
        SendGmCommand();
    } else if (settings.UnicodeSpeech) {
        if (inputLineHooks.sendUnicodeSpeech) {
            inputLineHooks.sendUnicodeSpeech(text, mode);
        }
    } else if (inputLineHooks.sendSpeech) {
        inputLineHooks.sendSpeech(Line(), mode);
    }
    Clear();
    Redraw();
}

void CInputWindow::SendGmCommand() {
    const std::string line = settings.UnicodeSpeech ? NarrowLow(text) : Line();
    std::string word;
    const std::string rest = NextWordLower(line, word);
    if (word == "next") {
        SendBuilt([&](PacketSpan p) { BuildTextCommandPacket(p, kTextCommandNext, rest); });
        return;
    }
    if (settings.UnicodeSpeech) {
        if (inputLineHooks.sendUnicodeSpeech) {
            inputLineHooks.sendUnicodeSpeech(u"=" + text, kSay);
        }
    } else if (inputLineHooks.sendSpeech) {
        inputLineHooks.sendSpeech("=" + line, kSay);
    }
}

void CInputWindow::HandleSlashLine() {
    const std::string line = settings.UnicodeSpeech ? NarrowLow(text) : Line();
    std::string keyword;
    const std::string rest = NextWordLower(line, keyword);
    int type = -1;
    for (const SlashCommand& command : kSlashCommands) {
        if (keyword == command.keyword) {
            type = command.type;
            break;
        }
    }
    const InputLineHooks& h = inputLineHooks;
    const bool inParty = InParty();
    switch (type) {
    case kSlashRemove:
        if (inParty) {
            if (h.partyRemoveMember) {
                h.partyRemoveMember(0);
            }
        } else {
            SystemLine("You are not in a party.");
        }
        return;
    case kSlashAdd:
        if (!(h.targeting && h.targeting()) && h.partyAddMember) {
            h.partyAddMember(0);
        }
        return;
    case kSlashQuit:
        if (h.partyRemoveMember) {
            h.partyRemoveMember(PlayerSerial());
        }
        return;
    case kSlashAccept:
    case kSlashDecline: {
        const bool invited = h.invitationPending && h.invitationPending();
        if (invited) {
            if (type == kSlashAccept && h.partyAccept) {
                h.partyAccept();
            } else if (type == kSlashDecline && h.partyDecline) {
                h.partyDecline();
            }
        } else if (inParty) {
            SystemLine(type == kSlashAccept
                           ? "You have already joined the party."
                           : "Too late to decline, you are already in the party. Try /quit.");
        } else {
            SystemLine("No one has invited you to be in a party.");
        }
        if (h.clearInvitation) {
            h.clearInvitation();
        }
        return;
    }
    case kSlashBlank:
    case kSlashList:
        return;
    default:
        break;
    }
    if (type >= kSlashFirstMember && type <= kSlashLastMember) {
        if (inParty) {
            const uint32_t serial = h.memberSerial ? h.memberSerial(type - kSlashFirstMember) : 0;
            if (serial && h.partyPrivateMessage) {
                h.partyPrivateMessage(Widen(rest), serial);
            }
        } else {
            NoteToSelf(rest);
        }
        return;
    }
    if (inParty) {
        if (h.partyMessage) {
            h.partyMessage(Widen(line));
        }
    } else {
        NoteToSelf(line);
    }
}

bool CInputWindow::HandleKeyDown(int virtualKey, unsigned keyFlags) {
    namespace vk = platform::vk;
    const bool alt = platform::IsKeyDown(vk::MENU);
    const bool ctrl = platform::IsKeyDown(vk::CONTROL);
    if (alt && (virtualKey == vk::F1 + 3 || virtualKey == vk::TAB)) {
        return false;
    }
    if (!inGameFlag || CGumpManager::pModal || !text.empty()) {
        return true;
    }
    int direction = -1;
    switch (virtualKey) {
    case vk::UP:
        direction = 0;
        break;
    case vk::PRIOR:
        direction = 1;
        break;
    case vk::RIGHT:
        direction = 2;
        break;
    case vk::NEXT:
        direction = 3;
        break;
    case vk::DOWN:
        direction = 4;
        break;
    case vk::END:
        direction = 5;
        break;
    case vk::LEFT:
        direction = 6;
        break;
    case vk::HOME:
        direction = 7;
        break;
    default:
        break;
    }
    if (direction >= 0) {
        if (inputLineHooks.walkKey) {
            inputLineHooks.walkKey(direction, keyFlags);
        }
        return true;
    }
    if (ctrl && virtualKey == 'Q') {
        text = lastText;
        mode = lastMode;
        Redraw();
        swallowNext = true;
        return true;
    }
    return false;
}

int CInputWindow::TellSlot() const {
    size_t i = 0;
    int number = 0;
    while (i < text.size() && i < 3 && text[i] >= u'0' && text[i] <= u'9') {
        number = number * 10 + (text[i] - u'0');
        ++i;
    }
    if (i == 0 || i >= text.size() || text[i] != u' ' || number < 1 || number > kPartyMembers) {
        return -1;
    }
    return number - 1;
}

std::u16string CInputWindow::ShownText() const {
    std::u16string prefix;
    switch (mode) {
    case kBroadcast:
        prefix = u"Broadcast: ";
        break;
    case kEmote:
        prefix = u"Emote: ";
        break;
    case kGmCommand:
        prefix = u"C: ";
        break;
    case kWhisper:
        prefix = u"Whisper: ";
        break;
    case kYell:
        prefix = u"Yell: ";
        break;
    case kParty: {
        const int slot = TellSlot();
        if (slot >= 0) {
            const std::string name =
                inputLineHooks.memberName ? inputLineHooks.memberName(slot) : std::string();
            prefix = u"Tell [" + Widen(name) + u"]: ";
        } else {
            prefix = u"Party: ";
        }
        break;
    }
    default:
        break;
    }
    std::u16string shown = prefix + text;
    if (!CGumpManager::pFocus) {
        shown.push_back(kCaret);
    }
    return shown;
}

int CInputWindow::Redraw() {
    const std::u16string shown = ShownText();
    int hue = characterHues.speechHue;
    switch (mode) {
    case kBroadcast:
    case kGmCommand:
        hue = kBroadcastHue;
        break;
    case kEmote:
        hue = characterHues.emoteHue;
        break;
    case kParty:
        hue = kPartyHue;
        break;
    default:
        break;
    }
    const bool unicode = settings.UnicodeSpeech;
    if (!pLineGump || !IsLiveGump(pLineGump)) {
        pLineGump = new CInputGump(shown, hue, kLineFont, unicode);
    } else if (unicode) {
        pLineGump->RedrawUnicode(shown, hue, kLineFont);
    } else {
        std::string narrow;
        for (char16_t c : shown) {
            narrow.push_back(static_cast<char>(c & 0xFF));
        }
        pLineGump->Redraw(narrow, hue, kLineFont);
    }
    return static_cast<int>(text.size());
}

void CInputWindow::SendPromptReply(int type, const std::string& reply) {
    const ServerPrompt prompt = serverPrompt;
    if (prompt.unicode) {
        SendBuilt([&](PacketSpan p) {
            BuildUnicodePromptReplyPacket(p, prompt.serial, prompt.id, static_cast<uint32_t>(type),
                                          Widen(reply));
        });
        serverPrompt.unicode = false;
    } else {
        SendBuilt([&](PacketSpan p) {
            BuildAsciiPromptReplyPacket(p, prompt.serial, prompt.id, static_cast<uint32_t>(type), reply);
        });
    }
    serverPrompt.pending = false;
    ++repliesSent;
    Clear();
    Redraw();
}

void CInputWindow::SendPromptReplyW(int type, const std::u16string& reply) {
    const ServerPrompt prompt = serverPrompt;
    if (prompt.unicode) {
        SendBuilt([&](PacketSpan p) {
            BuildUnicodePromptReplyPacket(p, prompt.serial, prompt.id, static_cast<uint32_t>(type), reply);
        });
        serverPrompt.unicode = false;
    } else {
        SendBuilt([&](PacketSpan p) {
            BuildAsciiPromptReplyPacket(p, prompt.serial, prompt.id, static_cast<uint32_t>(type),
                                        NarrowLow(reply));
        });
    }
    serverPrompt.pending = false;
    ++repliesSent;
    Clear();
    Redraw();
}

void CInputWindow::SendRequest() {
    SendBuilt([](PacketSpan p) { BuildHelpRequestPacket(p, 0, ""); });
}

void CInputWindow::SetFocus() {}
