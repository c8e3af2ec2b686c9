#pragma once
// Calls from the gump controls into the layers above them: the system message of the text
// manager, the target cursor of the shell and the world object a target names. The shell sets
// them at start-up; an unset hook is skipped or answers "no", so the controls run on their own in
// tests.
#include <cstdint>
#include <functional>

class CObj;
class CScrollChoiceGump;

struct ControlHooks {
    // A system message over the game view (hue, 8-bit font, text).
    std::function<void(int hue, int font, const char* text)> systemMessage;
    // Whether a target cursor is armed.
    std::function<bool()> isTargeting;
    // Arms the target cursor for an object, calling the callback with the chosen object (null for a
    // cancel or a pick that is not an object).
    std::function<void(void (*callback)(CObj* object))> beginObjectTarget;
    // Ends the target cursor.
    std::function<void()> endTargeting;
    // The serial of a mobile, 0 when the object is none or not a mobile.
    std::function<uint32_t(const CObj* object)> mobileSerial;

    // The server list: the choice of a server (the name is copied into the current-server-name
    // buffer and the shard screen's choose step runs), the list's closing (cancelled: back to
    // the main menu; else the "Connecting... " box) and the three sort buttons (key 0-2).
    std::function<void(int id, const char* name)> chooseShard;
    std::function<void(bool cancelled)> serverListClosed;
    std::function<void(CScrollChoiceGump* list, int key)> sortServers;
};

ControlHooks& GetControlHooks();
void ResetControlHooks();
