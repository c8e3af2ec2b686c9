#pragma once
// MouseManager: the window's mouse messages become gump events (with the mouse capture), the
// per-tick hover logic runs (which gump is under the mouse, mouse-move and mouse-tick events, the
// popup help request for world objects), and the cursor is chosen and drawn: 46 cursor kinds
// drawn from art, a forced kind with a wait count, and a software cursor drawn into the front
// image, between frames by the 25 ms cursor thread.
//
// Threads: the main thread does everything but DrawCursor, ChooseCursor, SetMousePos and
// GetMousePos, which the cursor thread calls too. The cursor thread reads no world or gump
// state: the main thread publishes what the cursor choice needs (war mode, map, game view) as
// atomics each tick. Locks are taken in the order display, position, kind, image.
#include "render/Bitmap16.h"

#include <cstdint>

class CGump;
namespace platform {
class FrontImage;
}

class MouseManager {
public:
    static constexpr int kCursorKinds = 46;
    static constexpr int kCursorImages = 39;
    static constexpr int kFirstCursorArt = 24659;
    // Peace-mode kinds follow the war-mode kinds at this distance.
    static constexpr int kPeaceKindOffset = 23;
    static constexpr int kKindPointer = 17;
    static constexpr int kKindTarget = 19;
    static constexpr int kKindWait = 20;

    struct CursorRecord {
        int firstArt = -1;
        int lastArt = -1;
        uint8_t hotX = 0;
        uint8_t hotY = 0;
        int width = 0;
        int height = 0;
        int loaded = 0;
    };
    struct CursorImage {
        int width = 0;
        int height = 0;
        Bitmap16 main; // war-mode images tinted by CombatHueColor
        Bitmap16 alternate;
        bool recoloured = false;
    };

    static void startup();
    static void shutdown();
    // Builds the records and images from the art file (after the data files are open).
    static void LoadCursors();
    static void EnableSoftwareCursor(bool on);
    static bool IsSoftwareCursorEnabled();

    // Per tick: hover help, drag, hover and tick events.
    static void Update();
    static void UpdateHelpHovering();

    static void OnLButtonDown(int x, int y);
    static void OnLButtonUp(int x, int y);
    static void OnRButtonDown(int x, int y);
    static void OnRButtonUp(int x, int y);

    static void SetCapture(CGump* gump);
    static void ReleaseCaptureOf(CGump* gump);
    static CGump* GetCapture() { return pCapture; }

    // The forced cursor kind (0 follows the direction, 17 the plain pointer, 19 the target
    // cursor, 20 the wait cursor while the wait count is above 0).
    static void SetCursorKind(int kind);
    static int GetCursorKind();
    static void BeginWait();
    static void EndWait();
    static int WaitCount();

    // The mouse point in client pixels; stored as the image's top-left (point less the current
    // hot spot).
    static void GetMousePos(int& x, int& y);
    static void SetMousePos(int x, int y);
    static void GetCursorSize(int& width, int& height);

    // Direction 0-7 of the mouse from the game view's centre, -1 outside the view unless
    // anywhere is set; near when 9 dx^2 + 16 dy^2 <= 409,600.
    static int GetMouseDirection(bool anywhere);
    static bool IsMouseNearCentre();
    // The map position of the land tile drawn at a game-area point, else -1, -1.
    static void GetObjectPosAt(int screenX, int screenY, int& x, int& y);

    // Picks the cursor kind for the published state; sets the changed flag when it changes.
    static void ChooseCursor();
    static int CurrentKind();
    static bool IsCursorChanged();
    // The main thread publishes the state the cursor choice reads.
    static void PublishCursorState();

    // Software cursor into the front image. DrawCursor (takeDisplayLock: 1 from the cursor
    // thread) takes the cursor away from its old place and draws it at the mouse; SyncCursorPos
    // and RestoreUnderCursor run around each presented frame, under the display lock.
    static void SetCursorSurface(platform::FrontImage* image);
    static void DrawCursor(int takeDisplayLock);
    static void SyncCursorPos();
    static void RestoreUnderCursor();

    static const CursorRecord& Record(int kind);
    static const CursorImage* Image(int artId);

    // The popup help hover machine.
    static int HelpState();
    static uint32_t HelpHoverSerial();

    static CGump* pCapture;

    static int DrawCursorCount(); // tests: DrawCursor calls
    static void ResetForTests();

private:
    static void DrawCursorLocked();
    static void TakeCursorAway();
    // Puts back the pixels under the drawn cursor; without markDirty (around a presented frame)
    // the place is only marked when the cursor is not drawn there again the same way.
    static void TakeCursorAway(bool markDirty);
};

// Forced kind 0 for the values 1-8 and 31-38, else the plain pointer 17.
void RestoreDefaultCursor(int value);
