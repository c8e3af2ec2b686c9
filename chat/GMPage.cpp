/*
 * Shows a help-queue page in a single HTML box and turns the choices of its menu into speech and
 * text commands for the server. ShowGMPage formats the page, fills the box and keeps a copy in
 * current, which RunGMPageCommand later reads for the customer's serial and place. ShowGMPageMenu
 * opens the menu for that box alone, and the menu deletes itself before its chosen command runs.
 * The box may be gone by the next call, so its pointer is tested with IsLiveGump before use.
 * gmPagePlayerSerial names the customer from the arrival of a page until a disposition clears it.
 */
#include "chat/GMPage.h"

#include "gump/CGumpManager.h"
#include "gump/ChatTextBox.h"
#include "gump/ChatWidgets.h"
#include "gump/HTMLBox.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/ClientSock.h"
#include "windows/TextManager.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/MobileDrawing.h"
#include "world/WorldHooks.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kEmptyQueueText = "There is nothing in the queue available to you at this time.";
constexpr int kSystemHue = 33;
constexpr int kSystemFont = 3;
constexpr uint32_t kPageBoxFlags = 0x2002;
constexpr int kPageBoxId = 0;
constexpr uint8_t kVisListCommand = 107;
constexpr uint8_t kDispositionCommand = 219;
constexpr size_t kSpeechLength = 255;
// Indexed by pageType; the bound of 5 in GMPageText has to follow the length of this table.
constexpr const char* kTypes[] = {"STUCK<BR>", "OTHER<BR>", "HARASSMENT<BR>", "ADVICE<BR>", "TRANSFER<BR>"};

// Stays filled after the box closes, until the next page replaces it.
GMPage current;

HTMLBox* pageBox = nullptr;

// A server text shown in the page: its markup brackets are shown as parentheses, so that a name
// or a message cannot become a link or a tag.
std::string Plain(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        c = c == '<' ? '(' : c == '>' ? ')' : c;
    }
    return out;
}

// The cast through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes unit
// 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& s) {
    std::u16string out;
    for (char c : s) {
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

void Speak(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 255 characters is cut by vsnprintf. The format attribute on the declaration lets the
// compiler check the arguments against the format.
void Speak(const char* format, ...) {
    char text[kSpeechLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    TextManager::SendSpeechUnlimited(text, 0);
}

void SendTextCommand(uint8_t type, const std::string& text) {
    if (!pClientSock) {
        return;
    }
    std::vector<uint8_t> buffer(0xFFFF);
    BuildTextCommandPacket(buffer, type, text);
    pClientSock->SendPacket(buffer);
}

// Deletes the box only while it is still live, since a stale pointer must not be deleted twice;
// the pointer is cleared in both cases.
void ForgetBox() {
    if (pageBox && IsLiveGump(pageBox)) {
        delete pageBox;
    }
    pageBox = nullptr;
}

} // namespace

const GMPage& CurrentGMPage() {
    return current;
}

HTMLBox* GMPageBox() {
    if (pageBox && !IsLiveGump(pageBox)) {
        pageBox = nullptr;
    }
    return pageBox;
}

void ResetGMPageForTests() {
    current = GMPage{};
    pageBox = nullptr;
    gmPagePlayerSerial = kNoGmPagePlayer;
}

// The 8-bit parts are built first and widened together; the message is already in 16-bit units and
// is appended afterwards, with the same bracket replacement. Each snprintf line is limited to 511
// characters, so a long name is cut. The language array must hold a terminator, which leaves room
// for three letters.
std::u16string GMPageText(const GMPage& page) {
    char piece[512];
    std::string html;
    std::snprintf(piece, sizeof piece, "Customer: %s %u (%u) %s<BR>", Plain(page.customerName).c_str(),
                  page.customerB, page.customerA, page.customerSerial == 0xFFFFFFFF ? "Offline" : "");
    html += piece;
    std::snprintf(piece, sizeof piece, "Coords: %s (%u,%u,%d) map %s<BR>", Plain(page.location).c_str(),
                  page.x, page.y, page.z, page.facet == 0 ? "Noctra" : "Lumeth");
    html += piece;
    std::snprintf(piece, sizeof piece, "ID: %u  Rank: %u  Volume: %u<BR>", page.callId, page.rank,
                  page.volume);
    html += piece;
    html += "Type: ";
    html += page.pageType < 5 ? kTypes[page.pageType] : "UNKNOWN<BR>";
    std::string time;
    // The mask clears the top bit, so the signed value cannot be negative. 3725 seconds gives 1
    // hour with 125 left, then 2 minutes with 5 left: "1h 2m 5s".
    int s = static_cast<int>(page.secondsWaiting & 0x7FFFFFFF);
    if (s > 3600) {
        time += std::to_string(s / 3600) + "h ";
        s %= 3600;
    }
    if (s > 60) {
        time += std::to_string(s / 60) + "m ";
        s %= 60;
    }
    time += std::to_string(s) + "s";
    html += "Call Time: " + time + "<BR>";
    html += "<BR>[" + Plain(page.language) + "] ";
    std::u16string out = Widen(html);
    for (char16_t c : page.message) {
        out.push_back(c == u'<' ? u'(' : c == u'>' ? u')' : c);
    }
    return out;
}

void ShowEmptyGMQueue() {
    TextManager::SystemMessage(kSystemHue, kSystemFont, kEmptyQueueText);
}

void ShowGMPage(const GMPage& page) {
    const std::u16string text = GMPageText(page);
    // A live box keeps the place and size the GM gave it and only gets new text; the remembered
    // rectangle applies to a newly created one.
    if (!GMPageBox()) {
        const HTMLBoxShared& shared = GetHTMLBoxShared();
        pageBox = new HTMLBox(nullptr, kPageBoxId, kPageBoxFlags, false, true);
        pageBox->movable = true;
        pageBox->resizable = true;
        pageBox->SetRect(shared.lastX, shared.lastY, shared.lastWidth, shared.lastHeight);
    }
    pageBox->SetText(text.c_str(), 0);
    current = page;
    gmPagePlayerSerial = page.customerSerial;
    if (page.noJump == 0) {
        Speak("=go #%u", page.customerSerial);
    }
}

void RunGMPageCommand(GMPageCommand command, int code) {
    switch (command) {
    case GMPageCommand::FindPlayer:
        Speak("=go #%u", current.customerSerial);
        break;
    case GMPageCommand::GotoScene:
        // z is signed: a place below the sea reads as its negative height.
        Speak("=tp (%u %u %d) %c", current.x, current.y, current.z, current.facet != 0 ? 't' : 'f');
        break;
    case GMPageCommand::Transfer:
        Speak("=tr #%u", current.customerSerial);
        break;
    case GMPageCommand::Jail:
        Speak("=ip #%u", current.customerSerial);
        break;
    case GMPageCommand::Done:
        SendTextCommand(kVisListCommand, "vislist 0");
        // The customer's object is invalidated before the serial is cleared, because the serial is
        // what finds it. The object may no longer be known and the hook may be unset, so both are
        // tested.
        if (gmPagePlayerSerial != kNoGmPagePlayer) {
            CDynamicObj* o = CObjectManager::FindObject(gmPagePlayerSerial);
            if (o && GetWorldHooks().InvalidateObject) {
                GetWorldHooks().InvalidateObject(o);
            }
            gmPagePlayerSerial = kNoGmPagePlayer;
        }
        SendTextCommand(kDispositionCommand, std::to_string(code));
        ForgetBox();
        break;
    case GMPageCommand::Close:
        // Closing sends no disposition and leaves gmPagePlayerSerial as it is.
        ForgetBox();
        break;
    }
}

GMPageMenu::GMPageMenu(int screenX, int screenY) {
    gumpName = "gm page menu";
    std::vector<ChatListEntry> entries;
    for (const GMPageMenuEntry& entry : kGMPageMenu) {
        entries.push_back({entry.label, 0});
    }
    CGumpManager::AddGump(this, nullptr);
    // The panel comes before the sizes, because the menu takes its width and height from it and
    // CreateFrame needs both.
    panel = new ChatListPanel(this, entries.data(), static_cast<int>(entries.size()), 0);
    x = screenX;
    y = screenY;
    width = panel->width;
    height = panel->height;
    pitch = width;
    CreateFrame(0, width, height);
}

void GMPageMenu::Draw(const Rect& clip) {
    DrawChildren(clip, "GMPageMenu::Draw");
}

bool GMPageMenu::HitTest(int px, int py) {
    return HitChildren(px, py);
}

void GMPageMenu::HandleRButtonUp(int, int) {
    delete this;
}

// Entries are found by their label, so labels in kGMPageMenu must be unique. A null text counts as
// empty and matches none.
void GMPageMenu::HandleLineSelected(const char16_t* text, CGump*) {
    const std::u16string chosen = text ? text : u"";
    for (const GMPageMenuEntry& entry : kGMPageMenu) {
        if (chosen == entry.label) {
            // The menu goes first: a disposition deletes the page box.
            delete this;
            // No member may be touched after the delete; entry is still valid because it refers to
            // the constant table, not to the menu.
            RunGMPageCommand(entry.command, entry.code);
            return;
        }
    }
}

void ShowGMPageMenu(HTMLBox* box, int, int) {
    // The null test is needed on its own: with no page box, GMPageBox also returns null and the
    // comparison would pass.
    if (!box || box != GMPageBox()) {
        return;
    }
    MouseManager::ReleaseCaptureOf(box);
    int mx = 0;
    int my = 0;
    MouseManager::GetMousePos(mx, my);
    // The pointer is not kept: the constructor registers the menu with CGumpManager, and the menu
    // deletes itself on a choice or a right click.
    new GMPageMenu(mx, my);
}
