#pragma once
// The global window state. So far: the keyboard focus and the entry points that start-up, the
// window procedure and the tick call; the window list itself comes with the gump framework.

class CGump;
class CObj;

class CGumpManager {
public:
    static void startup();
    static void shutdown();
    // Per tick: overhead-text expiry and each window's update.
    static void Update();
    // Writes the window layout of the character's desktop.
    static void SaveDesktop();
    // The back buffer follows a new client size.
    static void RecreateMemoryDC();
    // Opens a window of a kind (5000 options, 5010 radar, ...); null when none was opened.
    static CGump* OpenGump(CObj* owner, int kind, CGump* parent, bool container);
    // The desktop reopen queue, served by the tick while active.
    static bool IsReopenQueueActive();
    static void UpdateReopenQueue();

    // The window with the keyboard focus, or null (keys then go to the speech line).
    static CGump* pFocus;

    // Tests: what was asked of the manager.
    struct Counters {
        int update = 0;
        int saveDesktop = 0;
        int recreateMemoryDC = 0;
        int updateReopenQueue = 0;
        int lastOpenedKind = -1;
        int openGump = 0;
    };
    static const Counters& GetCounters();
    static void ResetForTests();
};
