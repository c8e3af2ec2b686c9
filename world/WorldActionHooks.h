#pragma once
// What the object manager, the walk and the path search need from the layers above the world
// model: the client packets they send (built in the network layer), the windows and texts they
// open or move, and a few answers about the mouse and the settings. The shell sets them at
// start-up; an unset hook is skipped (or answers "no"), so walking runs on its own in tests.
#include <cstdint>
#include <functional>
#include <string>

class CBarkGump;
class CGump;
class CObj;
class CDynamicObj;

// What an overhead text carries when it is kept for its object's return.
struct BarkDescription {
    std::string text;
    int16_t hue = 0;
    int16_t font = 0;
    uint32_t startTime = 0;
    uint32_t lifetime = 0;
};

struct WorldActionHooks {
    // Client packets.
    std::function<bool()> HasGameConnection;
    std::function<void(uint8_t direction, uint8_t sequence, uint32_t key)> SendWalkRequest; // 0x02
    std::function<void()> SendResyncRequest;                                                // 0x22
    std::function<void(uint32_t serial)> SendUseRequest;                                    // 0x06
    std::function<void(uint32_t serial, uint16_t amount)> SendPickUpRequest;                // 0x07
    // A targeted text command ("scroll") on an item, with its target mode.
    std::function<void(const char* command, uint32_t serial, int mode)> SendItemTargetCommand;

    // Windows.
    std::function<void(CGump* gump)> BringToFront;
    // The amount picker of a pile picked up from the world; null when none could be opened.
    std::function<CGump*(CDynamicObj* pile)> OpenAmountGump;
    // The picture that follows the mouse while an item is dragged.
    std::function<CGump*()> CreateDragGump;
    // The world view forgets its hover and next-draw objects when they are this one.
    std::function<void(CObj* object)> ForgetViewObject;
    // Container windows: the bank box closes when the player walks, and so does every container
    // window whose container is no longer reachable.
    std::function<void()> CloseContainersOnWalk;

    // Texts.
    std::function<bool(CBarkGump* bark, BarkDescription& out)> DescribeBark;
    std::function<void(CBarkGump* bark, uint32_t startTime, uint32_t lifetime)> SetBarkTiming;
    std::function<void(bool suppressed)> SuppressJournal;
    std::function<void(const char* text, int hue, int font)> SystemMessage;
    // An object's texts follow it after it moved.
    std::function<void(CObj* object)> BarksFollowOwner;
    std::function<void()> RestackBarks;

    // The view.
    // The player's walk as the drawing shows it, after every walk tick: pixel offsets, the
    // walking animation counter, running, and whether the player is between two tiles.
    std::function<void(int offsetX, int offsetY, int counter, bool running, bool moving)> PublishWalk;
    std::function<void(int dx, int dy)> ScrollView;
    std::function<void()> UpdateRoofCutoff;
    std::function<bool()> DeathFadeRunning;
    std::function<int()> GameAreaWidth;
    std::function<int()> GameAreaHeight;

    // Input and settings.
    // The player's speech hue and font.
    std::function<int()> SpeechHue;
    std::function<int()> SpeechFont;
    std::function<bool()> IsMouseNearCentre;
    // The mobile of the last combat swing, 0 when none.
    std::function<uint32_t()> LastSwingSerial;

    // Random numbers (idle animations, fall sounds); a small generator of our own when unset.
    std::function<uint32_t()> Random;
};

WorldActionHooks& GetWorldActionHooks();
// Tests: every hook unset.
void ResetWorldActionHooks();

// The hook's answer, or false/0 when it is unset.
bool HookHasGameConnection();
uint32_t HookRandom();
void HookSystemMessage(const char* text, int hue, int font);
