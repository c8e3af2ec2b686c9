#pragma once
// Drawing corpses, mobiles and the player from animation frames: the animation index of a body,
// action and facing, the worn items in their fixed order per facing, shadows, highlight hues and
// the slices of tall figures.
#include <cstdint>

class CMobile;

// The player's walking state shared by the player's drawing (its walk offsets are added, not
// subtracted like other mobiles').
struct PlayerWalkState {
    int offsetX = 0;
    int offsetY = 0;
    int frameCounter = 0;
    bool running = false;
    bool moving = false; // between two tiles
};
extern PlayerWalkState playerWalk;

constexpr int kMountLayer = 25;
constexpr int kNeverDrawnLayer = 21;
constexpr int kWornOrderLength = 25;
constexpr int kFirstWornAnimId = 400;
constexpr int kLastWornAnimId = 999;
constexpr int kMaxAnimBody = 1000;
constexpr int kHumanBodyFirst = 400;
constexpr int kMaxAnimatedAction = 34;

// The animation group of a facing (bits 0-2 of the direction) and whether it is mirrored.
int FacingGroup(int direction);
bool FacingMirrored(int direction);
// The worn-item layers in draw order for a facing (25 entries, the mount layer first).
const uint8_t* WornItemOrder(int direction);

// What picks the action and frame of a figure.
struct AnimChoice {
    int body = 0;
    int direction = 0;
    int frameCounter = 0;
    int animAction = -1; // -1: no action animation runs
    int animFrame = 0;
    bool idle = true;
    bool running = false;
    bool warMode = false;
    bool ghost = false;
    bool mounted = false;
    bool heldLight = false;
    bool twoHanded = false;
    bool freeHand = true;
};
// The animation record's item number and the frame number.
void CalcAnimIndex(const AnimChoice& choice, uint32_t& itemNumber, int& frame);
void CalcCorpseAnimIndex(int body, int direction, uint32_t& itemNumber, int& frame);

// Layers hidden by other worn items: 3 and 4 under 24; 11 under graphic 8270 in 22; 13 and 19
// under anything in 22. `layerGraphic(layer)` gives the graphic worn in a layer, -1 for none.
bool IsEquipmentLayerHidden(int layer, const int layerGraphics[]);

// The notoriety highlight hue of a mobile (class outside 0-6: 0).
int GetNotorietyHue(const CMobile* mobile);

// The serial of the player named in the open GM page; that mobile is drawn picked out.
constexpr uint32_t kNoGmPagePlayer = 0xFFFFFFFF;
extern uint32_t gmPagePlayerSerial;

// The hue that picks another mobile out, later rules overriding earlier ones; false when none
// applies (the mobile's own hue is used): the notoriety hue under the mouse while a target cursor
// is up or in war mode, and for the attack target the server confirmed; 995 while hidden (a
// hidden mobile is not drawn sitting); 8 for a serial the server highlights; for the player named
// in the open GM page 53 (368 when also highlighted). Sitting and standing figures follow the
// same rules, so a mobile keeps its highlight when it sits down.
bool MobileSpecialHue(const CMobile* mobile, uint16_t& hue);
