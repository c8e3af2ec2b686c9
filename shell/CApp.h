#pragma once
// The application object: process-wide values and functions with no instance. It loads the
// settings at start-up, owns the frame interval, the game clock, the speech budget and its queue
// and the keep-alive timing, and runs the per-frame tick.
#include <cstdint>
#include <string>

class CApp {
public:
    static void startup();
    static void shutdown();
    // The per-frame tick; noDraw is 1 for a catch-up tick that must not draw.
    static void Update(int noDraw);
    // Creates the player mobile.
    static void LoadPlayerFile();
    // Install-path and CD-path names, in buffers the next call of the same function overwrites.
    static const char* get_HDpath(const char* name);
    static const char* get_CDpath(const char* name);

    static bool started;
    static uint32_t frameInterval; // ms
    static std::string installPath;
    // The game clock: one game minute per 20 s until the server sets the time.
    static int gameHour;   // 0-23
    static int gameMinute; // 0-59
    static int gameSecond; // 0-19

    // Monotonic milliseconds of the last keep-alive, or of the last tick without a connection.
    static uint64_t keepAliveTime;

    // Stamps of the three groups of Update.
    static uint32_t stamp33;
    static uint32_t stampSecond;
    static uint32_t stamp76;

    // Time bases stored by every tick for the rest of the program.
    static uint32_t currentTickCount; // ms, wraps
    static int64_t currentTime;       // calendar seconds

    // -1 none, 0 peace requested, 1 war requested.
    static int pendingWarMode;
    // A target cursor is armed.
    static bool targeting;

    // Tests: how many frames the tick drew.
    static int drawFrameCount;
    static void ResetForTests();
};

// The three fighting-style bytes sent with every war-mode request.
extern uint8_t fightingStyle[3];

void ResetWorldState();

// War mode and commands.
void RequestWarMode(int mode); // 0 peace, 1 war, -1 toggle
void SetWarMode(int mode);     // the server's answer
void SendTextCommand(int type, const std::string& text);
void SendSpellbookRequest();
void SendItemTargetCommand(const std::string& nameWord, int mode, int value);
void BeginTargeting();
void EndTargeting();
// The target callback of an item-target command: a location (mode 1), an object (mode 2) or a
// cancel (isCancel).
void CompleteItemTarget(bool isCancel, bool isDynamicObject, uint32_t serial, int x, int y, int z);

// RestoreDefaultCursor lives with the mouse manager (gump/MouseManager.h).
int RandomInt(int n);
