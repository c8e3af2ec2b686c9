#pragma once
// The window states the desktop file keeps for windows that are made later, by their own openers:
// the GM chat, messenger web and messenger messages windows, the conference chat window and the
// popup help window. The desktop loader fills them when the character enters the world; the
// openers create their window from them; the desktop saver refreshes them from the open windows.
#include <cstdint>

// The GM chat, web and messages windows: x -1 means nothing was saved (open at the default place).
struct SavedWindowState {
    int32_t x = -1;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t minimized = 0;
};

// The conference chat window's seven values, and whether it was open when the desktop was saved.
// x -1 means nothing was saved.
struct SavedChatState {
    int32_t x = -1;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t sideWidth = 0;    // layout value A: the user list's width
    int32_t bottomHeight = 0; // layout value B: the input area's height
    int32_t minimized = 0;
    int32_t open = 0;
};

struct SavedWindowStates {
    SavedWindowState gmChat;
    SavedWindowState web;
    SavedWindowState messages;
    SavedChatState chat;
    // The popup help window's position (the help window keeps its own copy in helpWindowX/Y).
    int32_t helpX = 0;
    int32_t helpY = 0;
};

// The program's one set (defined with the desktop file code).
SavedWindowStates& GetSavedWindowStates();
void ResetSavedWindowStates();
