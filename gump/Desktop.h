#pragma once
// The desktop file: which windows the character had open and where, written when the client
// leaves the world and read when the character enters it again. This header holds the file's
// records, its reader and writer (pure byte work, also used by the fuzz target), the hooks into
// the window libraries above the gump framework, and the placement table and reopen queue
// state that CGumpManager's desktop members (defined in Desktop.cpp) work on.
//
// The file: a little-endian int32 character serial, then records until the end, each a kind
// byte and its payload (see DesktopRecord). Kinds 17 and above carry no payload.
#include "gump/SavedWindowStates.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CGump;

enum DesktopKind : uint8_t {
    DSK_PAPERDOLL = 0,
    DSK_STATUS = 1,
    DSK_TEXT = 2,
    DSK_CONTAINER = 3,
    DSK_SKILLS = 4,
    DSK_SPELLBOOK = 5,
    DSK_CLIENTCFG = 6,
    DSK_FIGHTING = 7,
    DSK_SPELLICON = 8,
    DSK_POPUPHELP = 9,
    DSK_CHAT = 10,
    DSK_GEOMETRY_OLD = 11,
    DSK_GMCHAT = 12,
    DSK_MESSENGER_WEB = 13,
    DSK_MESSENGER_MESSAGES = 14,
    DSK_RADAR = 15,
    DSK_GEOMETRY = 16,
    DSK_KIND_COUNT = 17,
};

// One record. Which fields a kind carries, in file order:
//   0, 1, 6, 7  x, y, byte minimized
//   2, 4        x, y, byte minimized, word width, word height
//   3           x, y, int serial, byte minimized
//   5           x, y, byte minimized, byte page, int serial
//   8           x, y, byte value (the spell index)
//   9           x, y
//   10          x, y, width, height, sideWidth, bottomHeight, minimized, open (ints)
//   12, 13, 14  x, y, width, height, minimized, open (ints)
//   15          x, y, byte value (1: the small radar, art 5010)
//   11          x, y (the game view's offset), left, top (the main window), width, height (the
//               game area), all ints
//   16          as 11, then byte value (1: the main window is maximized)
struct DesktopRecord {
    uint8_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t minimized = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t serial = 0;
    uint8_t page = 0;
    uint8_t value = 0;
    int32_t sideWidth = 0;
    int32_t bottomHeight = 0;
    int32_t open = 0;
    int32_t left = 0;
    int32_t top = 0;

    bool operator==(const DesktopRecord&) const = default;
};

struct DesktopFile {
    uint32_t serial = 0;
    std::vector<DesktopRecord> records;
};

// The largest desktop file read; a longer one is read up to this size.
inline constexpr size_t kDesktopFileMaxBytes = 256 * 1024;
// The most records taken from one file (a hostile file could otherwise open windows without end).
inline constexpr size_t kDesktopMaxRecords = 1024;

// The payload size of a kind (0 for kinds 17 and above).
size_t DesktopPayloadSize(uint8_t kind);
// The file's bytes.
std::string WriteDesktopFile(const DesktopFile& file);
// Reads the header and every whole record; a cut record, unknown kinds and records past the cap
// are logged ("CGumpManager::LoadDesktop: ...") and reading stops at the first cut record.
// nullopt when even the header is missing.
std::optional<DesktopFile> ReadDesktopFile(std::span<const uint8_t> bytes);

// One entry of the placement table: where a window the server opens later goes.
struct DesktopPlacement {
    uint8_t kind = 0;
    int32_t serial = 0;
    int32_t minimized = 0;
    uint8_t page = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};
inline constexpr size_t kPlacementTableSize = 50;

// The main window's geometry as kinds 11 and 16 keep it.
struct DesktopGeometry {
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool maximized = false;
};

// What the desktop needs of the window libraries and the shell. The shell sets them; an unset
// hook is skipped (a window it would open is logged as not available).
struct DesktopHooks {
    // Loading, before the file: the character's macros, skill groups, skill names and character
    // data; then the character's audio settings are re-applied.
    std::function<void()> loadCharacterFiles;
    std::function<void(bool music, bool sound, int soundVolume)> applyAudio;
    // Saving, before the file: the skill groups and all options; after it, the messenger's
    // stored message and address lists are forgotten.
    std::function<void()> saveSkillGroups;
    std::function<void()> saveConfigOptions;
    std::function<void()> forgetMessengerLists;
    // The saved states of windows kept by their own classes: pulled into GetSavedWindowStates()
    // before saving, pushed back out after loading.
    std::function<void()> pullWindowStates;
    std::function<void()> pushWindowStates;

    // The windows made at once when loading; each answers whether a window was made.
    std::function<CGump*(int x, int y, bool smallBar)> openOwnStatus;
    std::function<CGump*(int x, int y, bool minimized)> openFightingWindow;
    std::function<bool(int x, int y, int spellIndex)> openSpellIcon;
    std::function<bool()> openMessengerWeb;
    std::function<bool()> openMessengerMessages;
    std::function<bool()> messengerLinkOpen;
    // The skills window is to open when the next skill list arrives.
    std::function<void()> skillsWindowRequested;

    // What the saver needs to know of a window it cannot tell by the framework's own tests: the
    // spell icon's spell index (nullopt: not a spell icon), which messenger window a messenger
    // gump is, the chat window's two layout values, a spellbook window's page.
    std::function<std::optional<int>(const CGump*)> spellIconIndex;
    std::function<bool(const CGump*)> isMessengerWeb;
    std::function<bool(const CGump*)> isMessengerMessages;
    std::function<bool(const CGump*, int32_t& sideWidth, int32_t& bottomHeight)> chatLayout;
    // A spellbook window's current spread, and turning one to a saved spread.
    std::function<int(const CGump*)> spellbookPage;
    std::function<void(CGump*, int spread)> turnSpellbook;

    // The main window's geometry: the current one, and applying a saved one.
    std::function<DesktopGeometry()> currentGeometry;
    std::function<void(const DesktopGeometry&)> applyGeometry;
};
DesktopHooks& GetDesktopHooks();
void ResetDesktopHooks();

// The state the desktop members of CGumpManager keep (tests read it).
struct DesktopState {
    std::vector<DesktopPlacement> placements;
    bool desktopLoaded = false;
    std::vector<uint32_t> reopenQueue;
    bool reopenDone = true;
    bool backpackReopened = false;
    int64_t lastReopenTime = 0;
    bool geometryPending = false;
};
const DesktopState& GetDesktopState();

// The file the character's desktop is read from and written to: the per-character file when
// one is in use, else the slot file of the chosen character (nullopt for another slot).
std::optional<std::string> DesktopSlotFileName(int slot);

// Puts a window at x, y (its restore and minimized positions too), moved just enough that part
// of it stays on the screen.
void PlaceGumpOnScreen(CGump* gump, int x, int y);

// The work behind CGumpManager::SaveDesktop and UpdateReopenQueue.
void SaveDesktopFile();
void UpdateDesktopReopenQueue();

// Tests: packets go here instead of the client socket (null restores); everything back.
void SetDesktopSenderForTests(std::function<void(std::span<const uint8_t>)> sender);
void ResetDesktopForTests();
// Tests: the placement table, the reopen queue and the saved states only (the hooks stay).
void ResetDesktopStateForTests();
