/*
 * Fills the desktop's hook table with functions that reach the windows, audio, character files and
 * main window. Window states travel in both directions: the pull hook copies the geometry kept by
 * the chat and messenger classes into the saved states, and the push hook copies it back. Other
 * hooks open windows, tell a window's class by dynamic_cast, or read and apply the main window's
 * geometry. InstallDesktopHooks has to run before the desktop calls any of them.
 */
#include "shell/DesktopWiring.h"

#include "app/CharData.h"
#include "chat/ChatGump.h"
#include "chat/GMChatGump.h"
#include "chat/MessageStore.h"
#include "chat/MessengerListGump.h"
#include "chat/MessengerWebGump.h"
#include "gump/CGumpManager.h"
#include "gump/Desktop.h"
#include "gump/Macros.h"
#include "gump/SavedWindowStates.h"
#include "handlers/ContainerPackets.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/GMSSock.h"
#include "render/FramePresentation.h"
#include "screens/OptionKeys.h"
#include "shell/MainWindow.h"
#include "windows/CFightingGump.h"
#include "windows/CSkillGump.h"
#include "windows/CSpellIconGump.h"
#include "windows/CSpellbookGump.h"
#include "windows/CStatusGump.h"
#include "windows/SkillGroups.h"
#include "world/CPlayerMobile.h"
#include "world/SkillTable.h"

#include <optional>

namespace {

// --- Windows built on other branches: each answers "not available" until its class is here. ---

// A spell icon at x, y for the spell, in front of the other windows.
bool OpenSavedSpellIcon(int x, int y, int spellIndex) {
    CGumpManager::AddGump(new CSpellIconGump(x, y, spellIndex), nullptr);
    return true;
}
// The spell index of a spell icon window; nullopt for any other window.
std::optional<int> SavedSpellIconIndex(const CGump* g) {
    if (const auto* icon = dynamic_cast<const CSpellIconGump*>(g)) {
        return icon->SpellIndex();
    }
    return std::nullopt;
}
// Which messenger window a messenger gump is.
bool IsMessengerWebWindow(const CGump* g) {
    return dynamic_cast<const MessengerWebGump*>(g) != nullptr;
}
bool IsMessengerMessagesWindow(const CGump* g) {
    return dynamic_cast<const MessengerListGump*>(g) != nullptr;
}

// The saved state holds minimized as a number and the messenger as a bool: any nonzero value loads
// as true, and FromMessengerGeometry writes it back as 1.
MessengerGeometry ToMessengerGeometry(const SavedWindowState& s) {
    return MessengerGeometry{s.x, s.y, s.width, s.height, s.minimized != 0};
}
SavedWindowState FromMessengerGeometry(const MessengerGeometry& g) {
    return SavedWindowState{g.x, g.y, g.width, g.height, g.minimized ? 1 : 0};
}

// Open the messenger web or messages window at the state the desktop file saved for it.
bool OpenSavedMessengerWeb() {
    // The geometry has to be in place before the open call, which is given no position or size of
    // its own.
    MessengerWebGump::savedGeometry = ToMessengerGeometry(GetSavedWindowStates().web);
    CGumpManager::OpenMessengerWebGump();
    return true;
}
bool OpenSavedMessengerMessages() {
    MessengerListGump::savedGeometry = ToMessengerGeometry(GetSavedWindowStates().messages);
    CGumpManager::OpenMessengerGump();
    return true;
}
// Forget the messenger's stored messages and addresses; the server sends them again.
void ForgetMessengerLists() {
    MessengerResetAddresses();
    MessengerResetMessages();
}

// --- The chat and GM chat windows keep their geometry in their own classes. ---

ChatGeometry ToGeometry(const SavedWindowState& s) {
    // Only these five fields are copied. sideWidth and bottomHeight stay as ChatGeometry starts
    // them, and PullWindowStates does not save them for the GM chat either.
    ChatGeometry g;
    g.x = s.x;
    g.y = s.y;
    g.width = s.width;
    g.height = s.height;
    g.minimized = s.minimized;
    return g;
}

void PullWindowStates() {
    SavedWindowStates& states = GetSavedWindowStates();
    const ChatGeometry& chat = ChatGump::savedGeometry;
    // The open value does not come from ChatGeometry. It is set aside and written back because the
    // assignment below replaces the whole chat state.
    const int32_t open = states.chat.open;
    states.chat = {chat.x,         chat.y, chat.width, chat.height, chat.sideWidth, chat.bottomHeight,
                   chat.minimized, open};
    const ChatGeometry& gm = GMChatGump::savedGeometry;
    states.gmChat = {gm.x, gm.y, gm.width, gm.height, gm.minimized};
    states.web = FromMessengerGeometry(MessengerWebGump::savedGeometry);
    states.messages = FromMessengerGeometry(MessengerListGump::savedGeometry);
}

void PushWindowStates() {
    const SavedWindowStates& states = GetSavedWindowStates();
    const SavedChatState& c = states.chat;
    // The values are matched by position, so their order must follow the members of ChatGeometry.
    // The open value is not passed on.
    ChatGump::savedGeometry = {c.x, c.y, c.width, c.height, c.sideWidth, c.bottomHeight, c.minimized};
    GMChatGump::savedGeometry = ToGeometry(states.gmChat);
    MessengerWebGump::savedGeometry = ToMessengerGeometry(states.web);
    MessengerListGump::savedGeometry = ToMessengerGeometry(states.messages);
}

// A live fighting window is returned as it is, and the position and minimized arguments then have
// no effect.
CGump* OpenFightingWindow(int x, int y, bool minimized) {
    if (pFightingGump && IsLiveGump(pFightingGump)) {
        return pFightingGump;
    }
    // A window that opens minimized is created at 0, 0 and the given position is not used.
    // Minimize runs before AddGump, so the window is already minimized when it joins the others.
    auto* fighting = minimized ? new CFightingGump(0, 0) : new CFightingGump(x, y);
    pFightingGump = fighting;
    if (minimized) {
        fighting->Minimize();
    }
    CGumpManager::AddGump(fighting, nullptr);
    return fighting;
}

// The position arguments are ignored, so the window opens where its constructor puts it. Without a
// player there is nothing to show, and the caller gets null.
CGump* OpenOwnStatus(int, int, bool smallBar) {
    if (!pPlayerObject) {
        return nullptr;
    }
    auto* status = new CStatusGump(pPlayerObject, smallBar);
    CGumpManager::AddGump(status, nullptr);
    return status;
}

DesktopGeometry CurrentGeometry() {
    DesktopGeometry g;
    g.viewX = viewScrollX;
    g.viewY = viewScrollY;
    GetMainWindowPos(g.left, g.top);
    g.width = clientWidth;
    g.height = clientHeight;
    g.maximized = IsMainWindowMaximized();
    return g;
}

// The client size is taken over in both modes, but in full screen the view offsets go to 0 and the
// main window is left alone.
void ApplyGeometry(const DesktopGeometry& g) {
    clientWidth = g.width;
    clientHeight = g.height;
    if (!Display().fullScreenActive) {
        viewScrollX = g.viewX;
        viewScrollY = g.viewY;
        // The rectangle is set before maximizing; in the other order the maximized window would be
        // given the normal rectangle.
        SetMainWindowRect(g.left, g.top, g.width, g.height);
        if (g.maximized) {
            MaximizeMainWindow();
        }
    } else {
        viewScrollX = 0;
        viewScrollY = 0;
    }
    // This comes last so that it runs with the new client size already stored.
    CGumpManager::RecreateMemoryDC();
}

} // namespace

// The hooks capture nothing and look at globals such as pPlayerObject and pGMSSock only when
// called, so they can be installed before those objects exist.
void InstallDesktopHooks() {
    DesktopHooks& desktop = GetDesktopHooks();
    desktop.loadCharacterFiles = [] {
        // CApp::startup has already loaded the macros and character data once; this hook loads
        // them again, together with the skill groups and the skill table.
        LoadMacros();
        LoadSkillGroups();
        LoadSkillTable();
        LoadCharData();
    };
    desktop.applyAudio = [](bool music, bool sound, int volume) {
        MusicManager::EnableMusic(music);
        SoundManager::EnableSound(sound);
        // With sound off the given volume is not applied at all.
        if (sound) {
            SoundManager::SetVolume(volume);
        }
    };
    desktop.saveSkillGroups = [] { SaveSkillGroups(); };
    desktop.saveConfigOptions = [] { SaveConfigOptions(); };
    desktop.forgetMessengerLists = ForgetMessengerLists;
    desktop.pullWindowStates = PullWindowStates;
    desktop.pushWindowStates = PushWindowStates;
    desktop.openOwnStatus = OpenOwnStatus;
    desktop.openFightingWindow = OpenFightingWindow;
    desktop.openSpellIcon = OpenSavedSpellIcon;
    desktop.openMessengerWeb = OpenSavedMessengerWeb;
    desktop.openMessengerMessages = OpenSavedMessengerMessages;
    desktop.messengerLinkOpen = [] { return pGMSSock && pGMSSock->IsOpen(); };
    desktop.skillsWindowRequested = [] { SetSkillGumpRequested(true); };
    desktop.spellIconIndex = SavedSpellIconIndex;
    desktop.isMessengerWeb = IsMessengerWebWindow;
    desktop.isMessengerMessages = IsMessengerMessagesWindow;
    desktop.chatLayout = [](const CGump* g, int32_t& sideWidth, int32_t& bottomHeight) {
        const auto* chat = dynamic_cast<const ChatGump*>(g);
        // A false answer leaves both output values as the caller passed them.
        if (!chat) {
            return false;
        }
        sideWidth = chat->sideWidth;
        bottomHeight = chat->bottomHeight;
        return true;
    };
    desktop.spellbookPage = [](const CGump* g) {
        const auto* book = dynamic_cast<const CSpellbookGump*>(g);
        // Any window that is not a CSpellbookGump answers with its general page member. That
        // fallback reads g, so g must not be null.
        return book ? book->CurrentPage() : g->page;
    };
    desktop.turnSpellbook = [](CGump* g, int spread) {
        // The same split as in spellbookPage: a spellbook turns through its own TurnTo, while any
        // other window just has its page member set.
        if (auto* book = dynamic_cast<CSpellbookGump*>(g)) {
            book->TurnTo(spread);
        } else {
            g->page = static_cast<uint8_t>(spread);
        }
    };
    desktop.currentGeometry = CurrentGeometry;
    desktop.applyGeometry = ApplyGeometry;
    // Container and spellbook windows the server opens while the desktop reopens its windows.
    GetContainerPacketHooks().applySavedPlacement = [](uint32_t serial, CGump* window,
                                                       CGump* spellbookWindow) {
        CGumpManager::ApplySavedPlacement(serial, window, spellbookWindow);
    };
}
