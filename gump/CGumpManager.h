#pragma once
// CGumpManager: the static owner of every top-level gump. It keeps them in one doubly linked
// list ordered front to back, finds the gump under a point, draws every gump over the world each
// frame (saving the world's pixels under them and putting them back after the frame is shown),
// shows tooltips, runs each gump's per-tick update, holds the keyboard focus and the modal gump,
// opens the standard windows by kind and closes groups of gumps.
#include "render/Rect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CGump;
class CObj;
class CUnicodeString;
struct DesktopPlacement;

// Makes the window of one gump kind; registered by the library that owns the window. artWidth
// and artHeight are the size of gump art number kind.
using GumpFactory = std::function<CGump*(CObj* owner, int kind, CGump* parent, int artWidth, int artHeight)>;

class CGumpManager {
public:
    static constexpr int kRestoreListSize = 32768;
    static constexpr int kToolTipNone = -1;

    static void startup();
    static void shutdown();

    // Links the gump as the front-most child of the parent, or at the head of the top-level list.
    static void AddGump(CGump* gump, CGump* parent);
    static CGump* OpenGump(CObj* owner, int kind, CGump* parent, bool container);
    static CGump* GetGumpAt(int x, int y, CGump* exclude, bool barkFilter);
    static void DrawAllGumps(const Rect& area, int flush);
    // Per tick: bark expiry and each top-level gump's update.
    static void Update();
    static CGump* FindGumpForObject(CObj* object, bool wantPaperdoll, bool wantShop, CGump* first);

    static void CloseAllGumps();
    static void CloseAllButPartyChat();
    // Deletes every top-level gump but the world view, its edges, the speech line and the pointer,
    // then clears and redraws the whole picture.
    static void CloseGameGumps();
    // Every server-described gump with this id replies with this button and closes.
    static void CloseGenericGumps(uint32_t gumpId, uint32_t buttonId);
    static void CloseMissileGumps();
    // Deletes every gump of the list for which shouldDelete holds (a deleted gump may take others).
    static void DeleteWhere(const std::function<bool(CGump*)>& shouldDelete);

    // The messenger: asks for the message list and raises or makes the Messages window; raises or
    // makes the web window and asks for its home page. Nothing without the messenger's hooks.
    static void OpenMessengerGump();
    static void OpenMessengerWebGump();

    static void ClearFocus();
    static void SetFocus(CGump* gump);

    // A centred message box with the plain button, made the modal gump.
    static CGump* OpenMessageGump(const char* text, CGump* showAgain, bool blocking, bool resetOnClose,
                                  bool unicode);

    // The tooltip text of an id, or null (negative ids, missing sections and missing entries).
    static const CUnicodeString* GetToolTipText(int id);
    // Where the tooltip sections come from: the entry `index` of a language section, or null
    // when the section or the entry is missing. By default the user's language files, loaded on
    // first use.
    using ToolTipLookup = std::function<const CUnicodeString*(const char* sectionName, int index)>;
    static void SetToolTipLookup(ToolTipLookup lookup);

    // Once per run: the language manager, then PopupHelpEnabled for every language but
    // "english" unless a configuration file sets it.
    static void InitPopupHelp();

    // The character's desktop file (gump/Desktop.cpp): written when the client leaves the world,
    // read when the character enters it.
    static void SaveDesktop();
    static void LoadDesktop();
    // The back buffer follows a new client size.
    static void RecreateMemoryDC();
    // The desktop reopen queue, served by the tick while active: one carried container or
    // spellbook asked for each 3 seconds; each window the server opens meanwhile takes its saved
    // placement (serial -1 for a window without object).
    static bool IsReopenQueueActive();
    static void UpdateReopenQueue();
    static void ApplySavedPlacement(uint32_t serial, CGump* gump, CGump* spellbookGump);
    static void ClearReopenQueue();
    // The first saved placement of a kind (own paperdoll, skills window), removed from the table;
    // false when the desktop left none.
    static bool TakeSavedPlacement(uint8_t kind, DesktopPlacement& out);

    // Window kinds whose windows live in higher libraries register their factories here. Kind
    // -1 is the container window (any kind opened with is-container set).
    static void RegisterGumpFactory(int kind, GumpFactory factory);
    static constexpr int kContainerFactory = -1;

    static CGump* pHead;
    static CGump* pTail;
    static CGump* pSafeNext;
    static CGump* pUpdateNext;
    // The window with the keyboard focus, or null (keys then go to the speech line).
    static CGump* pFocus;
    static CGump* pModal;
    static CGump* mouseonGump;
    static CGump* helpTextGump;
    static CGump* pToolTip;
    static CGump* pHoverGump;
    static uint32_t hoverStart;
    static CGump* pOptionsGump;
    static CGump* pRadarGump;
    static CGump* pPointerGump;
    static CGump* pGMChatGump;
    static CGump* pWebGump;
    static CGump* pMessageListGump;
    static CGump* pPartyChatGump;
    static int containerX;
    static int containerY;
    static int noMemoryDC;

    // One restore entry: a client rectangle (one side of the ring seam) and the buffer index of
    // its top-left pixel in both the back buffer and the save buffer.
    struct RestoreEntry {
        Rect rect;
        ptrdiff_t index = 0;
    };
    static std::vector<RestoreEntry> restoreList;
    // Records a restore entry and copies the rectangle's rows into the save buffer.
    static void SaveUnder(const Rect& clientRect);
    static size_t RestoreCount() { return restoreList.size(); }

    // Tests: what was asked of the manager by the shell.
    struct Counters {
        int update = 0;
        int saveDesktop = 0;
        int recreateMemoryDC = 0;
        int updateReopenQueue = 0;
        int lastOpenedKind = -1;
        int openGump = 0;
    };
    static const Counters& GetCounters();
    // Tests: deletes every gump, clears the state and the registered factories.
    static void ResetForTests();

private:
    static void DrawPass(const Rect& area, int flush);
    static void RestoreWorld();
    static void PresentRect(const Rect& area);
};

// Whether the mouse may rest on a bark: it belongs to a mobile or a corpse.
bool BarkOwnerAcceptsHover(const CGump* bark);

// Container art tables: the window art of a container item graphic and the area of a container
// window's art in which contained items lie.
int GetContainerGumpId(int graphic);
void GetContainerItemArea(int gumpArtId, Rect* out);
