#pragma once
// Mouse routing and the software cursor. So far: the stored cursor position and kind under their
// locks (the cursor timer thread reads and writes them), and the entry points the shell calls.
// Button routing to the windows and the cursor drawing come with the gump framework.

class MouseManager {
public:
    static void startup();
    static void shutdown();
    static void LoadCursors();
    static void EnableSoftwareCursor(bool on);
    static bool IsSoftwareCursorEnabled();
    // Per tick: hover, capture and clicks.
    static void Update();

    static void OnLButtonDown(int x, int y);
    static void OnLButtonUp(int x, int y);
    static void OnRButtonDown(int x, int y);
    static void OnRButtonUp(int x, int y);

    // The forced cursor kind (17 the standard pointer, 19 the target cursor).
    static void SetCursorKind(int kind);
    static int GetCursorKind();

    // The software cursor's stored position; safe from the cursor timer thread.
    static void GetMousePos(int& x, int& y);
    static void SetMousePos(int x, int y);
    // Picks the cursor image for the current state; true from IsCursorChanged until drawn.
    static void ChooseCursor();
    static bool IsCursorChanged();
    // Draws the software cursor (under the display lock once drawing exists).
    static void DrawCursor(int force);

    static int DrawCursorCount(); // tests
    static void ResetForTests();
};
